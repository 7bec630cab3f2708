// The byte layouts of every operation record. Offsets and sizes are the wire
// contract; the layout test recomputes them from the field order and natural
// alignment, so a slip in this table fails the build's tests.
//
// Spans the layout calls reserved are declared as Reserved; plain alignment
// padding is left implicit.

#include "UnSetData.h"

namespace fleet {

namespace {
using enum FieldType;

// --- session ---------------------------------------------------------------

constexpr FieldDef kLogin[] = {
    {"Pass", String, 0, 100},
    {"ZYName", String, 101, 20},
    {"UserID", String, 122, 20},
    {"ManageLevel", Int32, 144, 0},
};

// A String of width N takes N+1 bytes, a length byte and then N bytes. ComputerName spans 0..30,
// so ComputerIP starts at 31. Version ends at 72, and the declared 31-byte span from 73 fills the
// record to 104.
constexpr FieldDef kClientInfo[] = {
    {"ComputerName", String, 0, 30},
    {"ComputerIP", String, 31, 20},
    {"Version", String, 52, 20},
    {"", Reserved, 73, 31},
};

// The record holds only strings, so nothing is aligned: 0 + 101 = 101, 101 + 101 = 202 and 202 +
// 21 = 223. That makes TPwdRec the only record below with an odd size.
constexpr FieldDef kPwd[] = {
    {"UserOldPW", String, 0, 100},
    {"UserNewPW", String, 101, 100},
    {"UserID", String, 202, 20},
};

// --- roles and authority ---------------------------------------------------

constexpr FieldDef kRole[] = {
    {"Op", Int32, 0, 0},
    {"RoCode", String, 4, 20},
    {"RoName", String, 25, 100},
};

// `ItemHigh` (item count - 1) is sent but never read by the server.
constexpr FieldDef kRoleAuthHead[] = {
    {"ItemHigh", Int32, 0, 0},
    {"URCode", String, 4, 20},
};

// Two 21-byte strings give exactly 42 bytes with no padding.
constexpr FieldDef kRoleAuthItem[] = {
    {"QXID", String, 0, 20},
    {"TreeState", String, 21, 20},
};

// --- master data -----------------------------------------------------------

constexpr FieldDef kCode[] = {
    {"OPZT", Int32, 0, 0},    {"ZDCode", String, 4, 20}, {"LB", String, 25, 20},
    {"ZDMC", String, 46, 40}, {"ZJM", String, 87, 40},
};

// OPUser is a one-byte Boolean at 4, so ZYCode starts at 5 with no padding. Remark ends at 1332,
// and implicit padding to the Int32 alignment brings the size to 1336.
constexpr FieldDef kZY[] = {
    {"OPZT", Int32, 0, 0},      {"OPUser", Boolean, 4, 0},   {"ZYCode", String, 5, 20},
    {"ZYBH", String, 26, 20},   {"ZYName", String, 47, 20},  {"PYJM", String, 68, 20},
    {"BMID", String, 89, 100},  {"BMID1", String, 190, 100}, {"GWID", String, 291, 20},
    {"ZT", Int32, 312, 0},      {"Sex", Int32, 316, 0},      {"CSDT", String, 320, 20},
    {"RZDT", String, 341, 20},  {"JG", String, 362, 100},    {"MZ", String, 463, 100},
    {"ZZMM", String, 564, 20},  {"ZJLX", String, 585, 100},  {"ZJHM", String, 686, 40},
    {"LXDH", String, 727, 40},  {"LXSJ", String, 768, 40},   {"LXYX", String, 809, 100},
    {"LXDZ", String, 910, 200}, {"LXYB", String, 1111, 20},  {"Remark", String, 1132, 200},
};

// ZJM ends at 108, and the declared 3 bytes at 109..111 bring Sex to 112. CSDT lands at 120, a
// multiple of 8. A Chars field takes exactly its width with no length byte, so GZJL covers
// 963..4962. Remark ends at 5163 and is padded to 5168.
constexpr FieldDef kSJ[] = {
    {"OP", Int32, 0, 0},        {"JSCode", String, 4, 20},     {"BMID", String, 25, 20},
    {"BMID1", String, 46, 20},  {"JSMC", String, 67, 20},      {"ZJM", String, 88, 20},
    {"", Reserved, 109, 3},     {"Sex", Int32, 112, 0},        {"ZT", Int32, 116, 0},
    {"CSDT", Double, 120, 0},   {"RZDT", Double, 128, 0},      {"JZDt", Double, 136, 0},
    {"CYZDt", Double, 144, 0},  {"JSZDt", Double, 152, 0},     {"SFZH", String, 160, 40},
    {"CYZH", String, 201, 40},  {"ZZMM", String, 242, 20},     {"MZ", String, 263, 20},
    {"JG", String, 284, 100},   {"DH", String, 385, 40},       {"SJ", String, 426, 40},
    {"YB", String, 467, 10},    {"Email", String, 478, 40},    {"JSZH", String, 519, 40},
    {"JZLB", String, 560, 100}, {"FZJG", String, 661, 100},    {"JTDZ", String, 762, 200},
    {"GZJL", Chars, 963, 4000}, {"Remark", String, 4963, 200},
};

// The largest declared gap, 126 bytes from 1170, puts GMJG at 1296. Remark covers 1759..1959, so
// 1960 needs no tail padding.
constexpr FieldDef kCar[] = {
    {"OPZT", Int32, 0, 0},         {"CLCode", String, 4, 20},   {"CLPH", String, 25, 20},
    {"", Reserved, 46, 21},        {"SJID", String, 67, 100},   {"GSBM", String, 168, 100},
    {"GSBM1", String, 269, 100},   {"CLPL", String, 370, 40},   {"YKID", String, 411, 40},
    {"BYJG", String, 452, 20},     {"", Reserved, 473, 3},      {"ZT", Int32, 476, 0},
    {"CLPP", String, 480, 20},     {"CLLX", String, 501, 100},  {"CLXH", String, 602, 100},
    {"RYLX", String, 703, 100},    {"CLYS", String, 804, 100},  {"TFCW", String, 905, 20},
    {"FDJH", String, 926, 20},     {"CJH", String, 947, 100},   {"DPH", String, 1048, 100},
    {"GMdt", String, 1149, 20},    {"", Reserved, 1170, 126},   {"GMJG", String, 1296, 20},
    {"CLHY", String, 1317, 20},    {"CLWX", String, 1338, 20},  {"LCDQ", String, 1359, 20},
    {"LCYB", String, 1380, 20},    {"CLZL", String, 1401, 20},  {"CLZZ", String, 1422, 20},
    {"CLZW", String, 1443, 20},    {"GMLC", String, 1464, 20},  {"SPDT", String, 1485, 20},
    {"DWID", String, 1506, 100},   {"CZMC", String, 1607, 100}, {"WKCC", String, 1708, 50},
    {"Remark", String, 1759, 200},
};

// PRid is 121 wide and spans 26..147; Remark ends at 430, padded to 432.
constexpr FieldDef kPPXH[] = {
    {"OPZT", Int32, 0, 0},        {"BZ", Boolean, 4, 0},     {"PPID", String, 5, 20},
    {"PRid", String, 26, 121},    {"ZDMC", String, 148, 40}, {"ZJM", String, 189, 40},
    {"Remark", String, 230, 200},
};

// Only strings follow the leading Int32; Remark ends at 736, padded to 740.
constexpr FieldDef kDW[] = {
    {"OPZT", Int32, 0, 0},      {"DWCode", String, 4, 20},    {"DWMC", String, 25, 40},
    {"ZJM", String, 66, 20},    {"DWLB", String, 87, 10},     {"LXR", String, 98, 20},
    {"DH", String, 119, 40},    {"SJ", String, 160, 40},      {"CZ", String, 201, 40},
    {"Email", String, 242, 40}, {"Web", String, 283, 40},     {"ZT", String, 324, 10},
    {"DZ", String, 335, 200},   {"Remark", String, 536, 200},
};

// Remark covers 189..389, and implicit padding to a multiple of 4 gives 392.
constexpr FieldDef kJZNJ[] = {
    {"Op", Int32, 0, 0},          {"JZCode", String, 4, 20}, {"JSID", String, 25, 20},
    {"NSDT", String, 46, 20},     {"XCDT", String, 67, 20},  {"NSDW", String, 88, 100},
    {"Remark", String, 189, 200},
};

// The declared 7 bytes at 25..31 put Dt at 32. The 1001-byte Chars Remark covers 191..1191 and
// ends exactly at the size 1192.
constexpr FieldDef kNote[] = {
    {"Op", Int32, 0, 0},     {"NtCode", String, 4, 20},  {"", Reserved, 25, 7},
    {"Dt", Double, 32, 0},   {"zxdt", Double, 40, 0},    {"JBR", String, 48, 20},
    {"ZDR", String, 69, 20}, {"Title", String, 90, 100}, {"Remark", Chars, 191, 1001},
};

// The single declared byte at 67 puts Type at 68; KZM ends at 266, padded to 268.
constexpr FieldDef kFile[] = {
    {"OPZT", Int32, 0, 0},        {"FJID", String, 4, 20},   {"CLID", String, 25, 20},
    {"GLID", String, 46, 20},     {"", Reserved, 67, 1},     {"Type", Int32, 68, 0},
    {"FJMC", String, 72, 40},     {"ZYMC", String, 113, 20}, {"Dt", String, 134, 20},
    {"Remark", String, 155, 100}, {"KZM", String, 256, 10},
};

// `Remark` keeps only seven bytes: a string of at most six, always sent empty.
constexpr FieldDef kWXXM[] = {
    {"OPZT", Int32, 0, 0},   {"XMID", String, 4, 20},    {"PRid", String, 25, 20},
    {"", Reserved, 46, 101}, {"XMMC", String, 147, 100}, {"ZJM", String, 248, 100},
    {"DW", String, 349, 20}, {"", Reserved, 370, 6},     {"DJ", Double, 376, 0},
    {"YJLX", Int32, 384, 0}, {"", Reserved, 388, 4},     {"YJVa", Double, 392, 0},
    {"BZ", Boolean, 400, 0}, {"Remark", String, 401, 6},
};

// --- SMS gateway -----------------------------------------------------------

constexpr FieldDef kSendSet[] = {
    {"SendServer", String, 0, 100}, {"SendID", String, 101, 40},   {"SendNo", String, 142, 40},
    {"SendPass", String, 183, 200}, {"SendStatus", Int32, 384, 0}, {"", Reserved, 388, 64},
};

// --- vehicle-use workflow --------------------------------------------------

constexpr FieldDef kCLSQ[] = {
    {"Op", Int32, 0, 0},         {"CCCode", String, 4, 20},      {"SQLCID", String, 25, 20},
    {"SQLCMC", String, 46, 100}, {"SQBMMC", String, 147, 60},    {"SQR", String, 208, 20},
    {"SQZDR", String, 229, 20},  {"SQZDID", String, 250, 20},    {"", Reserved, 271, 1},
    {"SQDT", Double, 272, 0},    {"SQBedt", Double, 280, 0},     {"SQEndt", Double, 288, 0},
    {"SQWZ", String, 296, 220},  {"SQXL", String, 517, 220},     {"SQDD", String, 738, 220},
    {"SQLD", String, 959, 200},  {"SQRS", String, 1160, 30},     {"SQDH", String, 1191, 40},
    {"SQYY", Chars, 1232, 501},  {"SQRemark", Chars, 1733, 501},
};

// Remark is 233 wide, 46 + 234 = 280, so the record has no tail padding.
constexpr FieldDef kLCXD[] = {
    {"OP", Int32, 0, 0},
    {"LCID", String, 4, 20},
    {"LCMC", String, 25, 20},
    {"Remark", String, 46, 233},
};

// The declared bytes 21..23 put HJLX on 24; HJQZ covers 28..247, which gives 248.
constexpr FieldDef kLCXDQZ[] = {
    {"HJMC", String, 0, 20},
    {"", Reserved, 21, 3},
    {"HJLX", Int32, 24, 0},
    {"HJQZ", String, 28, 219},
};

// The declared bytes 42..43 put QZZT at 44. The 4000-byte Chars Remark from 48 ends exactly at
// 4048.
constexpr FieldDef kCLSPQZ[] = {
    {"CCCode", String, 0, 20}, {"QZR", String, 21, 20},     {"", Reserved, 42, 2},
    {"QZZT", Int32, 44, 0},    {"Remark", Chars, 48, 4000},
};

// The record starts with 4 declared bytes rather than an Int32 field. UserName ends at 582 and is
// padded to 584.
constexpr FieldDef kFlow[] = {
    {"", Reserved, 0, 4},          {"CCCode", String, 4, 20},   {"", Reserved, 25, 3},
    {"isreplace", Int32, 28, 0},   {"HJ", Int32, 32, 0},        {"isType", Int32, 36, 0},
    {"isRestore", Chars, 40, 501}, {"UserID", String, 541, 20}, {"UserName", String, 562, 20},
};

// SCLX, 501 bytes of Chars from 48, ends at 548, so SCBeYL reaches 552 through 3 implicit bytes.
// The declared 2811-byte span from 1141 makes up the 3952-byte size.
constexpr FieldDef kCLSQPCSC[] = {
    {"", Reserved, 0, 4},       {"CCCode", String, 4, 20},  {"", Reserved, 25, 7},
    {"SCBedt", Double, 32, 0},  {"SCEndt", Double, 40, 0},  {"SCLX", Chars, 48, 501},
    {"SCBeYL", Double, 552, 0}, {"SCEnYL", Double, 560, 0}, {"SCLC", Double, 568, 0},
    {"SCLCS", Double, 576, 0},  {"SCR", String, 584, 20},   {"SCRID", String, 605, 20},
    {"", Reserved, 626, 6},     {"SCDT", Double, 632, 0},   {"SCRemark", Chars, 640, 501},
    {"", Reserved, 1141, 2811},
};

// Every byte of the 1992 belongs to a field or a declared span. For example, the 7 bytes at 1889
// bring SCBeYL to 1896, and the final 8 bytes at 1984 close the record.
constexpr FieldDef kCLPC[] = {
    {"OPZT", Int32, 0, 0},       {"CCCode", String, 4, 20},      {"PCCL", String, 25, 20},
    {"", Reserved, 46, 21},      {"PCSJMC", String, 67, 20},     {"PCSJDH", String, 88, 40},
    {"PCR", String, 129, 20},    {"", Reserved, 150, 10},        {"PCSPR", String, 160, 20},
    {"YCR", String, 181, 20},    {"YCRDH", String, 202, 40},     {"YCDW", String, 243, 100},
    {"YCBM", String, 344, 100},  {"YCLD", String, 445, 100},     {"YCRS", String, 546, 20},
    {"", Reserved, 567, 1},      {"YCBedt", Double, 568, 0},     {"YCEndt", Double, 576, 0},
    {"YCCFD", String, 584, 100}, {"YCTJD", String, 685, 100},    {"YCMDD", String, 786, 100},
    {"YCYY", Chars, 887, 501},   {"YCRemark", Chars, 1388, 501}, {"", Reserved, 1889, 7},
    {"SCBeYL", Double, 1896, 0}, {"SCEnYL", Double, 1904, 0},    {"SCBeLC", Double, 1912, 0},
    {"SCEnLC", Double, 1920, 0}, {"", Reserved, 1928, 8},        {"SCZCJE", Double, 1936, 0},
    {"SCSRJE", Double, 1944, 0}, {"SCR", String, 1952, 20},      {"", Reserved, 1973, 3},
    {"SCDT", Double, 1976, 0},   {"", Reserved, 1984, 8},
};

// The declared 40 bytes at 88 put CCDT at 128, and the bytes 678..679 align CCLC to 680. Remark
// ends at 888 and is padded to 896.
constexpr FieldDef kCC[] = {
    {"OPZT", Int32, 0, 0},        {"CCCode", String, 4, 20},  {"CLID", String, 25, 20},
    {"SJID", String, 46, 20},     {"FSJ", String, 67, 20},    {"", Reserved, 88, 40},
    {"CCDT", String, 128, 20},    {"FHDT", String, 149, 20},  {"YCLB", String, 170, 100},
    {"YCBM", String, 271, 100},   {"CCYY", String, 372, 100}, {"YCR", String, 473, 20},
    {"JBR", String, 494, 20},     {"SPR", String, 515, 20},   {"SXRY", String, 536, 40},
    {"MDD", String, 577, 100},    {"", Reserved, 678, 2},     {"CCLC", Double, 680, 0},
    {"Remark", String, 688, 200},
};

constexpr FieldDef kSC[] = {
    {"OPZT", Int32, 0, 0},      {"CCCode", String, 4, 20}, {"", Reserved, 25, 7},
    {"YYJE", Double, 32, 0},    {"SJTC", Double, 40, 0},   {"LQFY", Double, 48, 0},
    {"RYFY", Double, 56, 0},    {"QTFY", Double, 64, 0},   {"SJSR", Double, 72, 0},
    {"SCDT", String, 80, 20},   {"", Reserved, 101, 3},    {"SCLC", Double, 104, 0},
    {"TFWZ", String, 112, 100}, {"SCR", String, 213, 20},  {"Remark", String, 234, 200},
};

// --- fuel and fuel cards ---------------------------------------------------

constexpr FieldDef kJY[] = {
    {"Op", Int32, 0, 0},       {"JYID", String, 4, 20},      {"CLID", String, 25, 20},
    {"Bedt", String, 46, 20},  {"Endt", String, 67, 20},     {"JYDT", String, 88, 20},
    {"YLPZ", String, 109, 40}, {"SL", Double, 152, 0},       {"DJ", Double, 160, 0},
    {"JYJE", Double, 168, 0},  {"JBR", String, 176, 20},     {"DWID", String, 197, 100},
    {"JYLC", Double, 304, 0},  {"SCLC", Double, 312, 0},     {"SCXC", Double, 320, 0},
    {"SCJY", Double, 328, 0},  {"SCYH", Double, 336, 0},     {"YKID", String, 344, 100},
    {"", Reserved, 445, 42},   {"Remark", String, 487, 200},
};

// JBDT ends at 188, so GBF reaches 192 through 3 implicit bytes. ZT is a 2-byte Int16 at 232,
// Remark covers 234..434, and the size is 440.
constexpr FieldDef kYKZL[] = {
    {"Op", Int32, 0, 0},          {"YKCode", String, 4, 20}, {"YKKH", String, 25, 20},
    {"DW", String, 46, 100},      {"JBR", String, 147, 20},  {"JBDT", String, 168, 20},
    {"GBF", Double, 192, 0},      {"CSJE", Double, 200, 0},  {"YJ", Double, 208, 0},
    {"YKYE", Double, 216, 0},     {"LJJE", Double, 224, 0},  {"ZT", Int16, 232, 0},
    {"Remark", String, 234, 200},
};

// The record has no Int32. CZDD ends at 163, so CZJE needs 4 implicit bytes to reach 168. Remark
// ends at 376, and the Double alignment pads the size to 384.
constexpr FieldDef kYKCZ[] = {
    {"YKID", String, 0, 20},   {"JBR", String, 21, 20},  {"ZDDT", String, 42, 20},
    {"CZDD", String, 63, 100}, {"CZJE", Double, 168, 0}, {"Remark", String, 176, 200},
};

// --- repair, maintenance and insurance -------------------------------------

// `ItemCount`: number of item records in `MS`; no procedure receives it.
constexpr FieldDef kBX[] = {
    {"OPZT", Int32, 0, 0},        {"BXCode", String, 4, 20},    {"CLID", String, 25, 20},
    {"BDBH", String, 46, 100},    {"BXLXDH", String, 147, 40},  {"BXLXR", String, 188, 40},
    {"BXCCS", String, 229, 20},   {"DWID", String, 250, 20},    {"Bedt", String, 271, 20},
    {"Endt", String, 292, 20},    {"BXR", String, 313, 20},     {"JQX", String, 334, 20},
    {"SYX", String, 355, 20},     {"JBR", String, 376, 20},     {"JBDT", String, 397, 20},
    {"BXType", String, 418, 100}, {"Remark", String, 519, 200}, {"ItemCount", Int32, 720, 0},
};

// Strings and a declared span only: 21 + 21 + 201 + 101 = 344.
constexpr FieldDef kBXMX[] = {
    {"", Reserved, 0, 21},
    {"TBJE", String, 21, 20},
    {"Remark", String, 42, 200},
    {"XZID", String, 243, 100},
};

// GZMS, 5001 bytes of Chars, covers 376..5376, and Remark covers 5377..5577. ItemCount sits at
// 5580 after 2 implicit bytes, which gives 5584.
constexpr FieldDef kWX[] = {
    {"OPZT", Int32, 0, 0},         {"WXCode", String, 4, 20},  {"CLID", String, 25, 20},
    {"WXDW", String, 46, 100},     {"SXDT", String, 147, 20},  {"YJDT", String, 168, 20},
    {"SXR", String, 189, 20},      {"SXDH", String, 210, 40},  {"JCR", String, 251, 40},
    {"QCR", String, 292, 20},      {"QCDT", String, 313, 20},  {"SXLC", Double, 336, 0},
    {"WXFY", Double, 344, 0},      {"CLFY", Double, 352, 0},   {"QTFY", Double, 360, 0},
    {"JSJE", Double, 368, 0},      {"GZMS", Chars, 376, 5001}, {"Remark", String, 5377, 200},
    {"ItemCount", Int32, 5580, 0},
};

// XMMC is 150 wide and ends at 171, so GSFY sits at 176. SM ends at 408 and is padded to 416.
constexpr FieldDef kWXMX[] = {
    {"", Reserved, 0, 21},    {"XMMC", String, 21, 150}, {"GSFY", Double, 176, 0},
    {"CLSL", Double, 184, 0}, {"CLDJ", Double, 192, 0},  {"CLJE", Double, 200, 0},
    {"SM", String, 208, 200},
};

// The declared 21 bytes at 343 bring WFMS to 364. WFMS covers 364..864, and Remark ends at 1065,
// padded to 1072.
constexpr FieldDef kWF[] = {
    {"Op", Int32, 0, 0},          {"WFCode", String, 4, 20},  {"CLid", String, 25, 20},
    {"PDDJ", String, 46, 100},    {"WFDT", String, 147, 20},  {"XCDt", String, 168, 20},
    {"WFJE", Double, 192, 0},     {"WFDW", String, 200, 100}, {"JBDT", String, 301, 20},
    {"JBR", String, 322, 20},     {"", Reserved, 343, 21},    {"WFMS", Chars, 364, 501},
    {"Remark", String, 865, 200},
};

// BYDT ends at 66, so BYJE reaches 72 through 5 implicit bytes. BYXM covers 80..580, and BYLC sits
// at 584.
constexpr FieldDef kBY[] = {
    {"Op", Int32, 0, 0},          {"BYCode", String, 4, 20}, {"CLID", String, 25, 20},
    {"BYDT", String, 46, 20},     {"BYJE", Double, 72, 0},   {"BYXM", Chars, 80, 501},
    {"BYLC", Double, 584, 0},     {"JBR", String, 592, 20},  {"BYDW", String, 613, 100},
    {"Remark", String, 714, 200},
};

// --- accidents, licences, violations, fees, supplies -----------------------

constexpr FieldDef kSG[] = {
    {"OPZT", Int32, 0, 0},       {"SGCode", String, 4, 20},     {"CLID", String, 25, 20},
    {"SJID", String, 46, 20},    {"SGDT", String, 67, 20},      {"XCJJ", String, 88, 20},
    {"SSJE", String, 109, 20},   {"LPJE", String, 130, 20},     {"SHCD", String, 151, 20},
    {"DFCP", String, 172, 20},   {"DFXM", String, 193, 20},     {"DFDH", String, 214, 40},
    {"DFCX", String, 255, 100},  {"DFDW", String, 356, 200},    {"DFSH", String, 557, 200},
    {"SGMS", Chars, 758, 5001},  {"RYSS", String, 5759, 200},   {"SGRD", String, 5960, 200},
    {"SGDD", String, 6161, 200}, {"Remark", String, 6362, 200},
};

// ZZHM ends at 288, so JYFY reaches 296 through 7 implicit bytes. Remark ends at 655, which makes
// the size exactly 656.
constexpr FieldDef kZZ[] = {
    {"Op", Int32, 0, 0},          {"ZZCode", String, 4, 20},  {"CLID", String, 25, 20},
    {"ZZLB", String, 46, 100},    {"JYDW", String, 147, 100}, {"ZZHM", String, 248, 40},
    {"JYFY", Double, 296, 0},     {"JFFS", Int32, 304, 0},    {"JYDT", String, 308, 20},
    {"XCDT", String, 329, 20},    {"", Reserved, 350, 21},    {"JBR", String, 371, 20},
    {"JBDT", String, 392, 20},    {"ZDR", String, 413, 20},   {"ZDDT", String, 434, 20},
    {"Remark", String, 455, 200},
};

// WZDT ends at 289, so KF sits at 292 and FKJE at 296. Remark ends at 705 and is padded to 712.
constexpr FieldDef kWZ[] = {
    {"Op", Int32, 0, 0},       {"WZCode", String, 4, 20},    {"SJID", String, 25, 20},
    {"CLID", String, 46, 20},  {"WZXM", String, 67, 100},    {"ZXDW", String, 168, 100},
    {"WZDT", String, 269, 20}, {"KF", Int32, 292, 0},        {"FKJE", Double, 296, 0},
    {"DZ", String, 304, 200},  {"Remark", String, 505, 200},
};

// DWID ends at 297, so JFFS is aligned to 300. Remark ends at 587 and is padded to 592.
constexpr FieldDef kGF[] = {
    {"Op", Int32, 0, 0},          {"GFCode", String, 4, 20},  {"CLID", String, 25, 20},
    {"DT", String, 46, 20},       {"FB", String, 67, 100},    {"JE", Double, 168, 0},
    {"JBR", String, 176, 20},     {"DWID", String, 197, 100}, {"JFFS", Int32, 300, 0},
    {"XCDT", String, 304, 20},    {"ZPHM", String, 325, 40},  {"SJID", String, 366, 20},
    {"Remark", String, 387, 200},
};

// DW ends at 288, so SL is aligned to 296. Remark ends at 562 and is padded to 568.
constexpr FieldDef kZC[] = {
    {"OP", Int32, 0, 0},       {"ZCCode", String, 4, 20}, {"CLID", String, 25, 20},
    {"ZCMC", String, 46, 100}, {"GGXH", String, 147, 40}, {"DW", String, 188, 100},
    {"SL", Double, 296, 0},    {"DJ", Double, 304, 0},    {"JE", Double, 312, 0},
    {"JBR", String, 320, 20},  {"DT", String, 341, 20},   {"Remark", String, 362, 200},
};

// --- system parameters -----------------------------------------------------

constexpr FieldDef kSysSet[] = {
    {"SysCGKey", Boolean, 0, 0},  {"SysCGTX", Boolean, 1, 0},  {"SysCGPrint", Boolean, 2, 0},
    {"SysTXJZ", Int16, 4, 0},     {"SysUseQX", Boolean, 6, 0}, {"SysSJQX", Boolean, 7, 0},
    {"SysZYQX", Boolean, 8, 0},   {"SysTXDay", Int16, 10, 0},  {"SysBYDay", Int16, 12, 0},
    {"SysRefresh", Int16, 14, 0}, {"", Reserved, 16, 2},
};

} // namespace

// extern gives these const namespace-scope objects external linkage, which const alone would
// withhold. The number is the whole image size including tail padding, and Record allocates
// exactly that many bytes; for example, 148 is ManageLevel's offset 144 plus 4.
extern const RecordLayout TLoginRec{"TLoginRec", 148, kLogin};
extern const RecordLayout TClientInfoRec{"TClientInfoRec", 104, kClientInfo};
extern const RecordLayout TRoleRec{"TRoleRec", 128, kRole};
extern const RecordLayout TRoleAuthHead{"TRoleAuthHead", 28, kRoleAuthHead};
extern const RecordLayout TRoleAuthItem{"TRoleAuthItem", 42, kRoleAuthItem};
extern const RecordLayout TCodeRec{"TCodeRec", 128, kCode};
extern const RecordLayout TZYRec{"TZYRec", 1336, kZY};
extern const RecordLayout TSJRec{"TSJRec", 5168, kSJ};
extern const RecordLayout TCarRec{"TCarRec", 1960, kCar};
extern const RecordLayout TPPXHRec{"TPPXHRec", 432, kPPXH};
extern const RecordLayout TBXRec{"TBXRec", 724, kBX};
extern const RecordLayout TBXMXRec{"TBXMXRec", 344, kBXMX};
extern const RecordLayout TDWRec{"TDWRec", 740, kDW};
// TSGRec is the largest layout: Remark ends at 6562 and is padded to 6564.
extern const RecordLayout TSGRec{"TSGRec", 6564, kSG};
extern const RecordLayout TWXRec{"TWXRec", 5584, kWX};
extern const RecordLayout TWXMXRec{"TWXMXRec", 416, kWXMX};
extern const RecordLayout TWFRec{"TWFRec", 1072, kWF};
extern const RecordLayout TBYRec{"TBYRec", 920, kBY};
extern const RecordLayout TZZRec{"TZZRec", 656, kZZ};
extern const RecordLayout TWZRec{"TWZRec", 712, kWZ};
extern const RecordLayout TJYRec{"TJYRec", 688, kJY};
extern const RecordLayout TGFRec{"TGFRec", 592, kGF};
extern const RecordLayout TCCRec{"TCCRec", 896, kCC};
extern const RecordLayout TSCRec{"TSCRec", 440, kSC};
extern const RecordLayout TZCRec{"TZCRec", 568, kZC};
extern const RecordLayout TYKZLRec{"TYKZLRec", 440, kYKZL};
extern const RecordLayout TYKCZRec{"TYKCZRec", 384, kYKCZ};
extern const RecordLayout TJZNJRec{"TJZNJRec", 392, kJZNJ};
extern const RecordLayout TNoteRec{"TNoteRec", 1192, kNote};
extern const RecordLayout TFileRec{"TFileRec", 268, kFile};
extern const RecordLayout TPwdRec{"TPwdRec", 223, kPwd};
extern const RecordLayout TWXXMRec{"TWXXMRec", 408, kWXXM};
extern const RecordLayout TSendSetRec{"TSendSetRec", 452, kSendSet};
extern const RecordLayout TLCXDRec{"TLCXDRec", 280, kLCXD};
extern const RecordLayout TLCXDQZRec{"TLCXDQZRec", 248, kLCXDQZ};
extern const RecordLayout TCLSPQZRec{"TCLSPQZRec", 4048, kCLSPQZ};
extern const RecordLayout TCLSQRec{"TCLSQRec", 2240, kCLSQ};
extern const RecordLayout TFlowRec{"TFlowRec", 584, kFlow};
extern const RecordLayout TCLSQPCSCRec{"TCLSQPCSCRec", 3952, kCLSQPCSC};
extern const RecordLayout TCLPCRec{"TCLPCRec", 1992, kCLPC};
// Booleans take one byte and each Int16 sits on an even offset, so SysTXJZ reaches 4 over one
// implicit byte. The declared bytes 16..17 end the record at 18.
extern const RecordLayout TSysSetRec{"TSysSetRec", 18, kSysSet};

// In catalogue order.
std::span<const RecordLayout* const> RecordCatalogue() {
    // The array is built once, on the first call; FindRecordLayout walks it in this order and
    // takes the first name that matches ignoring ASCII case.
    static const RecordLayout* const all[] = {
        &TLoginRec, &TClientInfoRec, &TRoleRec,     &TRoleAuthHead, &TRoleAuthItem, &TCodeRec,
        &TZYRec,    &TSJRec,         &TCarRec,      &TPPXHRec,      &TBXRec,        &TBXMXRec,
        &TDWRec,    &TSGRec,         &TWXRec,       &TWXMXRec,      &TWFRec,        &TBYRec,
        &TZZRec,    &TWZRec,         &TJYRec,       &TGFRec,        &TCCRec,        &TSCRec,
        &TZCRec,    &TYKZLRec,       &TYKCZRec,     &TJZNJRec,      &TNoteRec,      &TFileRec,
        &TPwdRec,   &TWXXMRec,       &TSendSetRec,  &TLCXDRec,      &TLCXDQZRec,    &TCLSPQZRec,
        &TCLSQRec,  &TFlowRec,       &TCLSQPCSCRec, &TCLPCRec,      &TSysSetRec,
    };
    // The array of 41 pointers converts to the returned span.
    return all;
}

} // namespace fleet
