// Settings files may be edited by hand: parsing any bytes, reading and writing
// a value must not crash, and a written value must read back.

#include "IniFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace fleet;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    IniFile ini;
    ini.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::string& section : ini.sectionNames())
        for (const std::string& key : ini.keyNames(section))
            (void)ini.value(section, key);
    ini.setValue("用户名:", "Port", "211");
    IniFile reread;
    reread.parse(ini.text());
    if (reread.value("用户名:", "Port") != "211") __builtin_trap();
    return 0;
}
