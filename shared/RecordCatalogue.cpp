// The byte layouts of every operation record. Offsets and sizes are the wire
// contract; the layout test recomputes them from the field order and natural
// alignment, so a slip in this table fails the build's tests.

#include "UnSetData.h"

namespace fleet {

namespace {
using enum FieldType;

constexpr FieldDef kLogin[] = {
    {"Pass", String, 0, 100},
    {"ZYName", String, 101, 20},
    {"UserID", String, 122, 20},
    {"ManageLevel", Int32, 144, 0},
};

constexpr FieldDef kClientInfo[] = {
    {"ComputerName", String, 0, 30},
    {"ComputerIP", String, 31, 20},
    {"Version", String, 52, 20},
    {"", Reserved, 73, 31},
};

constexpr FieldDef kPwd[] = {
    {"UserOldPW", String, 0, 100},
    {"UserNewPW", String, 101, 100},
    {"UserID", String, 202, 20},
};

} // namespace

extern const RecordLayout TLoginRec{"TLoginRec", 148, kLogin};
extern const RecordLayout TClientInfoRec{"TClientInfoRec", 104, kClientInfo};
extern const RecordLayout TPwdRec{"TPwdRec", 223, kPwd};

std::span<const RecordLayout* const> RecordCatalogue() {
    static const RecordLayout* const all[] = {
        &TLoginRec,
        &TClientInfoRec,
        &TPwdRec,
    };
    return all;
}

} // namespace fleet
