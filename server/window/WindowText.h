#pragma once
// The window's texts are written as UTF-8 literals.

#include <QString>

namespace fleet::window {

inline QString T(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace fleet::window
