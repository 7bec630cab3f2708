#pragma once
// A growable byte stream with a position, in place of the platform's memory
// stream: the record routines, the scrambler and ReadStreamValue work on it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace fleet {

class MemoryStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : data_(std::move(bytes)) {}
    explicit MemoryStream(std::string_view bytes) : data_(bytes.begin(), bytes.end()) {}

    std::size_t size() const { return data_.size(); }
    std::size_t position() const { return pos_; }
    void seek(std::size_t pos) { pos_ = std::min(pos, data_.size()); }

    // Writes at the position, overwriting and growing as needed.
    void write(const void* src, std::size_t n) {
        if (n == 0) return;
        if (pos_ + n > data_.size()) data_.resize(pos_ + n);
        std::memcpy(data_.data() + pos_, src, n);
        pos_ += n;
    }
    // Reads up to n bytes from the position; answers how many it read.
    std::size_t read(void* dst, std::size_t n) {
        std::size_t k = std::min(n, data_.size() - pos_);
        if (k) std::memcpy(dst, data_.data() + pos_, k);
        pos_ += k;
        return k;
    }
    void truncate(std::size_t newSize) {
        data_.resize(std::min(newSize, data_.size()));
        pos_ = std::min(pos_, data_.size());
    }
    void clear() {
        data_.clear();
        pos_ = 0;
    }

    const std::vector<std::uint8_t>& bytes() const { return data_; }
    std::vector<std::uint8_t>& bytes() { return data_; }
    std::string_view view() const {
        return {reinterpret_cast<const char*>(data_.data()), data_.size()};
    }

private:
    std::vector<std::uint8_t> data_;
    std::size_t pos_ = 0;
};

} // namespace fleet
