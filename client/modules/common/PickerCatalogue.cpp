/*
 * Catalogues the lookup pickers by Picker value, each with its select, key filter, widths and code
 * column. ConfigurePicker copies one entry into a TFrQuery and puts the quoted signed-in user ID
 * in place of "{user}". UsePicker and UseDictionaryPicker store a configure callback on a lookup
 * field, so configuration happens only when the picker is built. RegisterPickerAdds registers, per
 * table tag, the add dialog and authority code for that table.
 */
#include "PickerCatalogue.h"

#include "EditDialog.h"
#include "FrQuery.h"
#include "HzSpell.h"
#include "LookupEdit.h"
#include "UnDM.h"
#include "archive/FrJCCarAdd.h"
#include "archive/FrJCDW.h"
#include "archive/FrJCSJ.h"
#include "archive/FrJCZY.h"
#include "basic/FrCode.h"
#include "fuel/FrCLYK.h"

#include <memory>
#include <stdexcept>

namespace fleet::client {

namespace {

/// One picker. In `select`, "{user}" stands for the signed-in user's identifier (quoted).
struct PickerEntry {
    Picker picker;
    const char16_t* tableTag;
    // SellingUnit and Insurer have an empty caption, so their pickers get an empty CodeCaption.
    const char16_t* caption;
    // Several selects end in "where 1=1" so that the appended " and ..." key filter always follows
    // a valid where clause.
    const char16_t* select;
    const char16_t* keySql;
    // Widths are "#"-separated, one per selected column, with zero width for carried columns. For
    // example, FuelVehicle's ten widths end in four zeros for DW, CLWX, YKID and CLCode.
    const char16_t* widths;
    // Some entries use a shown column as the code: Staff uses 姓名, DispatchVehicle uses 车牌号 and
    // RepairItem uses 项目. In those cases the visible text itself is what gets stored.
    const char16_t* codeColumn = u""; // empty: the third column
    // No entry sets a tail, so every TailSql configured from the catalogue is empty.
    const char16_t* tailSql = u"";
};

// These filters start with " and" because they are appended after the select's where clause.
const char16_t* const kNameOrMnemonic = u" and (ZDMC like '%####%' or ZJM like '%####%' )";
const char16_t* const kPartnerNameOrMnemonic = u" and (DWMC like '%####%' or ZJM like '%####%' )";
// Names get the room (the picker is 560 wide); mnemonics and plates are short.
const char16_t* const kNameMnemonicCode = u"330#110#0#";

// clang-format off
const PickerEntry kPickers[] = {
    {Picker::Unit, u"TCode", u"单位",
     u"select ZDMC 字典名称,ZJM 助记码,ZDCode from dbo.TCode b  inner join dbo.FunIsdwSee('{user}') "
     u"z on b.ZDCode=z.DWID  or z.DWID is null where LB='DW'",
     kNameOrMnemonic, kNameMnemonicCode},
    {Picker::UnitNew, u"TCode", u"单位",
     u"select ZDMC 字典名称,ZJM 助记码,ZDCode from dbo.TCode b  inner join dbo.FunIsdwNew('{user}') "
     u"z on b.ZDCode=z.DWID  or z.DWID is null where LB='DW'",
     kNameOrMnemonic, kNameMnemonicCode},
    {Picker::Department, u"TCode", u"部门",
     u"select ZDMC 字典名称,ZJM 助记码,ZDCode from dbo.TCode a  inner join dbo.FunIsbmSee('{user}') "
     u"y on a.ZDCode=y.BMID or y.BMID is null where LB='BM'",
     kNameOrMnemonic, kNameMnemonicCode},
    {Picker::SellingUnit, u"TDW", u"",
     u"Select DWMC 单位名称, ZJM 助记码, DWCode from dbo.TDW where ZT=1 and (DWLB=1 OR DWLB=0)",
     kPartnerNameOrMnemonic, kNameMnemonicCode},
    {Picker::InspectionBody, u"TDW", u"年检单位",
     u"Select DWMC 单位名称, ZJM 助记码, DWCode from dbo.TDW where ZT=1 and DWLB=5",
     kPartnerNameOrMnemonic, kNameMnemonicCode},
    {Picker::Driver, u"TJSY", u"驾驶员",
     u"select JSMC 驾驶员,Y.ZDMC 单位,Y1.ZDMC 部门, dbo.FunSex(Sex) 性别,JSCode from dbo.TJSY a "
     u"left outer join dbo.TCode y on A.BMID=y.ZDCode left outer join dbo.TCode y1 on "
     u"A.BMID1=y1.ZDCode inner join dbo.FunIsdwNew('{user}') z on (a.BMID=z.DWID and "
     u"a.BMID1=z.BMID or z.DWID is null)  where ZT=1 ",
     u" and (JSMC like '%####%' or a.ZJM like '%####%' )", u"110#150#150#50#0#", u"JSCode"},
    {Picker::Vehicle, u"TCAR", u"车辆",
     u" select CLPH 车牌号,b.ZDMC 单位,b1.ZDMC 部门,CLCode from dbo.TCar a  left outer join "
     u"dbo.TCode b on a.GSBM=b.ZDCode   left outer join dbo.TCode b1 on a.GSBM1=b1.ZDCode  inner "
     u"join dbo.FunIsdwNew('{user}') z on (a.GSBM=z.DWID and a.GSBM1=z.BMID or z.DWID is null)  "
     u"where 1=1",
     u" and (CLPH like '%####%' or b.ZDMC like '%####%' or b.ZJM like '%####%' )",
     u"110#165#165#0#", u"CLCode"},
    {Picker::FuelCard, u"TYKZL", u"油卡",
     u"select YKKH 油卡卡号,a.DW 单位,YKYE 油卡余额,a.JBR 经办人,YKCode  from dbo.TYKZL a  "
     u"where a.ZT=1",
     u" and (YKKH like '%####%' or DW like '%####%' )", u"150#150#80#70#0#", u"YKCode"},
    {Picker::FuelCardInUse, u"TYKZL", u"油卡",
     u"Select YKKH 卡号,YKYE 油卡余额,DWMC 单位,YKCode from dbo.TYKZL a  left outer join dbo.TDW b "
     u"on a.DW=b.DWCode where a.ZT=1",
     u" and (YKKH like '%####%' or DWMC like '%####%' )", u"150#100#200#0#", u"YKCode"},
    {Picker::FuelStation, u"TDW", u"往来单位",
     u"Select DWMC 单位名称,ZJM 助记码,DWCode from dbo.TDW where ZT=1 and (DWLB=2 OR DWLB=0)  ",
     kPartnerNameOrMnemonic, kNameMnemonicCode},
    // The vehicle's card by its code (TCar.YKID), shown by number; a disabled card is not
    // offered; the card's partner by name.
    {Picker::FuelVehicle, u"TCAR", u"车牌号",
     u" select CLPH 车牌号,d.ZDMC 单位,d1.ZDMC 部门,e.YKKH 卡号,c.ZDMC 燃料类型,e.YKYE 油卡余额,"
     u"f.DWMC DW,CLWX,a.YKID,CLCode from dbo.TCar a left outer join dbo.TCarZL b on "
     u"a.CLCode=b.CLID left outer join dbo.TCode c on b.RYLX=c.ZDCode left outer join dbo.TCode d "
     u"on a.GSBM=d.ZDCode left outer join dbo.TCode d1 on a.GSBM1=d1.ZDCode left outer join "
     u"dbo.TYKZL e on a.YKID=e.YKCode and e.ZT=1 left outer join dbo.TDW f on e.DW=f.DWCode "
     u"inner join dbo.FunIsdwNew('{user}') z on (a.GSBM=z.DWID and a.GSBM1=z.BMID or z.DWID is "
     u"null)  Where a.ZT not in (5) ",
     u" and (CLPH like '%####%' or e.YKKH like '%####%' )", u"100#100#100#150#90#80#0#0#0#0#",
     u"CLCode"},
    {Picker::Staff, u"TZY", u"职员",
     u"select ZYName 姓名,b.ZDMC 单位名称,b1.ZDMC 部门名称,LXSJ 手机 from dbo.TZY a left outer join "
     u"dbo.TCode b on a.BMID=b.ZDCode  left outer join dbo.TCode b1 on a.BMID1=b1.ZDCode  left "
     u"outer join dbo.TZYZL c on a.ZYCode=c.ZYID  inner join dbo.FunIsdwNew('{user}') z on "
     u"(a.BMID=z.DWID and a.BMID1=z.BMID or z.DWID is null) where ZT=1",
     u" and (ZYName like '%####%' or a.PYJM like '%####%' )", u"100#100#100#100#", u"姓名"},
    {Picker::DispatchDriver, u"TJSY", u"驾驶员",
     u"select JSMC 驾驶员,a.ZJM 助记码,f.SJ 手机,JSCode  from dbo.TJSY a left outer join "
     u"dbo.TJSYZL f on a.JSCode=f.JSID  inner join dbo.FunIsdwNew('{user}') z on (a.BMID=z.DWID "
     u"and a.BMID1=z.BMID or z.DWID is null)  where ZT=1 ",
     u" and (JSMC like '%####%'  or f.SJ like '%####%' or a.ZJM like '%####%' )",
     u"100#80#110#0#", u"JSCode"},
    // The dispatch record carries the plate: the plate is the code.
    {Picker::DispatchVehicle, u"TCAR", u"车辆",
     u" select CLPH 车牌号,JSMC 驾驶员,f.SJ 手机  from dbo.TCar a  left outer join dbo.TJSY c on "
     u"a.SJID=c.JSCode  left outer join dbo.TJSYZL f on c.JSCode=f.JSID  left outer join "
     u"dbo.TCarZL g on a.CLCode=g.CLID  inner join dbo.FunIsdwNew('{user}') z on (a.GSBM=z.DWID "
     u"and a.GSBM1=z.BMID or z.DWID is null)  Where a.ZT in (1,6) ",
     u" and (CLPH like '%####%' or c.ZJM like '%####%' or JSMC like '%####%' or f.SJ like "
     u"'%####%' )",
     u"100#100#100#", u"车牌号"},
    {Picker::TripVehicle, u"TCAR", u"车辆",
     u" select CLPH 车牌号,JSMC 驾驶员,f.SJ 手机,CLCode,SJID,LCDQ  from dbo.TCar a  left outer "
     u"join dbo.TJSY c on a.SJID=c.JSCode  left outer join dbo.TJSYZL f on c.JSCode=f.JSID  left "
     u"outer join dbo.TCarZL g on a.CLCode=g.CLID  inner join dbo.FunIsdwNew('{user}') z on "
     u"(a.GSBM=z.DWID and a.GSBM1=z.BMID or z.DWID is null)  Where a.ZT in (1,6) ",
     u" and (CLPH like '%####%' or c.ZJM like '%####%' or JSMC like '%####%' or f.SJ like "
     u"'%####%' )",
     u"100#100#100#0#0#0#", u"CLCode"},
    {Picker::RepairVehicle, u"TCAR", u"车辆",
     u" select CLPH 车牌号,b.ZDMC 单位,b1.ZDMC 部门,JSMC 驾驶员,f.SJ 手机,LCDQ,CLCode from dbo.TCar a  "
     u"left outer join dbo.TCarZL a1 on a.CLCode=a1.CLID  left outer join dbo.TJSY c on "
     u"a.SJID=c.JSCode  left outer join dbo.TJSYZL f on c.JSCode=f.JSID  left outer join dbo.TCode "
     u"b on a.GSBM=b.ZDCode  left outer join dbo.TCode b1 on a.GSBM1=b1.ZDCode  inner join "
     u"dbo.FunIsdwNew('{user}') z on (a.GSBM=z.DWID and a.GSBM1=z.BMID or z.DWID is null)  where 1=1",
     u" and (CLPH like '%####%' or b.ZDMC like '%####%' or b.ZJM like '%####%' )",
     u"110#120#120#80#110#0#0#", u"CLCode"},
    {Picker::RepairDriver, u"TJSY", u"驾驶员",
     u"select JSMC 驾驶员,Y.ZDMC 单位,Y1.ZDMC 部门, b.SJ 手机号,JSCode from dbo.TJSY a inner join  "
     u"dbo.TJSYZL b on a.JSCode=b.JSID left outer join dbo.TCode y on A.BMID=y.ZDCode left outer "
     u"join dbo.TCode y1 on A.BMID1=y1.ZDCode inner join dbo.FunIsdwNew('{user}') z on "
     u"(a.BMID=z.DWID and a.BMID1=z.BMID or z.DWID is null)  where ZT=1 ",
     u" and (JSMC like '%####%' or a.ZJM like '%####%' )", u"100#120#120#110#0#", u"JSCode"},
    {Picker::RepairUnit, u"TDW", u"往来单位",
     u"Select DWMC 单位名称,ZJM 助记码,DWCode from dbo.TDW where ZT=1 and (DWLB=3 OR DWLB=0)  ",
     kPartnerNameOrMnemonic, kNameMnemonicCode},
    {Picker::Insurer, u"TDW", u"",
     u"Select DWMC 单位名称,ZJM 助记码,LXR 联系人,DH 电话,DWCode from dbo.TDW where ZT=1 and "
     u"(DWLB=4 OR DWLB=0) ",
     kPartnerNameOrMnemonic, u"220#90#90#110#0#", u"DWCode"},
    {Picker::AnyPartner, u"TDW", u"往来单位",
     u"Select DWMC 单位名称,ZJM 助记码,DWCode from dbo.TDW where  ZT=1 ",
     kPartnerNameOrMnemonic, kNameMnemonicCode},
    {Picker::EnforcingUnit, u"TDW", u"往来单位",
     u"Select DWMC 单位名称,ZJM 助记码,DWCode from dbo.TDW where ZT=1 and (DWLB=5 OR DWLB=0)  ",
     kPartnerNameOrMnemonic, kNameMnemonicCode},
    {Picker::IssuingUnit, u"TDW", u"发证单位",
     u"Select DWMC 单位名称,ZJM 助记码,DWCode from dbo.TDW where 1=1 ",
     kPartnerNameOrMnemonic, kNameMnemonicCode},
    {Picker::RepairItem, u"TWXXM", u"维修项目", u"Select XMMC 项目,ZJM 助记码 from dbo.TWXXM where 1=1 ",
     u" and (XMMC like '%####%' or ZJM like '%####%' )", u"200#100#", u"项目"},
};
// clang-format on

const PickerEntry& EntryOf(Picker which) {
    // The search is linear and the first match wins. A Picker value without an entry throws, so a
    // lookup field given one fails only when its configure callback runs.
    for (const PickerEntry& e : kPickers)
        if (e.picker == which) return e;
    throw std::out_of_range("picker not in the catalogue");
}

/// The add dialog of a table tag: the dialog, the table of its provisional identifier and
/// the authority it needs.
struct AddDialogEntry {
    // tableTag matches PickerEntry::tableTag, and tableName is the name passed to StartAdd. They
    // differ only for vehicles: "TCAR" versus "TCar".
    const char16_t* tableTag;
    const char16_t* tableName;
    const char16_t* authCode;
    TEditDialog* (*make)(QWidget* parent, const TFrQuery& picker);
};

// The picker is ignored. Only the TCode entry uses it, to set the category.
template <typename Dialog> TEditDialog* Make(QWidget* parent, const TFrQuery&) {
    return new Dialog(parent);
}

const AddDialogEntry kAddDialogs[] = {
    // A dictionary entry goes under the picker's category.
    {u"TCode", u"TCode", u"020201",
     [](QWidget* parent, const TFrQuery& picker) -> TEditDialog* {
         // The new dictionary entry takes the picker's CodeCaption as its category, for example
         // "部门" for the department picker.
         auto* dialog = new TFrCodeAdd(parent);
         dialog->SetCategory(picker.CodeCaption);
         return dialog;
     }},
    {u"TDW", u"TDW", u"030401", Make<TFrJCDWAdd>},
    {u"TZY", u"TZY", u"030301", Make<TFrJCZYAdd>},
    {u"TJSY", u"TJSY", u"030201", Make<TFrJCSJAdd>},
    {u"TCAR", u"TCar", u"030101", Make<TFrJCCarAdd>},
    {u"TYKZL", u"TYKZL", u"070101", Make<TFrCLYKAdd>},
};

QString Text(const char16_t* text) {
    return QString::fromUtf16(text);
}

} // namespace

// The result is upper-cased because the category codes in the selects are upper case, such as 'DW'
// and 'BM'.
QString DictionaryCategoryCode(const QString& categoryCaption) {
    const std::string initials = THzSpell::InitialsOf(categoryCaption.toStdString());
    return QString::fromStdString(initials).toUpper();
}

void ConfigurePicker(TFrQuery& picker, Picker which) {
    const PickerEntry& e = EntryOf(which);
    // Every "{user}" is replaced with the quoted login ID. LoginUserID is read on each call, so
    // each newly built picker uses the current user.
    picker.BaseSql = Text(e.select).replace(QStringLiteral("{user}"), Quoted(LoginUserID));
    picker.KeySql = Text(e.keySql);
    picker.TailSql = Text(e.tailSql);
    picker.TableTag = Text(e.tableTag);
    picker.CodeCaption = Text(e.caption);
    picker.ColWidths = Text(e.widths);
    picker.CodeColumn = Text(e.codeColumn);
}

void ConfigureDictionaryPicker(TFrQuery& picker, const QString& categoryCaption) {
    // The closing quote is appended after the category code to finish LB='...'. Unlike the
    // catalogue entries, this picker has no user filter, and TailSql and CodeColumn are left as
    // the picker already holds them.
    picker.BaseSql = QStringLiteral("select ZDMC 字典名称,ZJM 助记码,ZDCode from dbo.TCode "
                                    "where LB='") +
                     DictionaryCategoryCode(categoryCaption) + QLatin1Char('\'');
    picker.KeySql = Text(kNameOrMnemonic);
    picker.TableTag = QStringLiteral("TCode");
    picker.CodeCaption = categoryCaption;
    picker.ColWidths = Text(kNameMnemonicCode);
}

TLookupEdit* UsePicker(TLookupEdit* edit, Picker which) {
    // which is captured by value because the callback runs later, when the field builds its
    // picker.
    edit->configure = [which](TFrQuery& picker) { ConfigurePicker(picker, which); };
    return edit;
}

TLookupEdit* UseDictionaryPicker(TLookupEdit* edit, const QString& categoryCaption) {
    // The caption is copied into the callback, so the caller's string need not outlive the field.
    edit->configure = [categoryCaption](TFrQuery& picker) {
        ConfigureDictionaryPicker(picker, categoryCaption);
    };
    return edit;
}

void RegisterPickerAdds() {
    for (const AddDialogEntry& e : kAddDialogs) {
        // make and table are copied into the callback because registration outlives this loop's
        // variables.
        const auto make = e.make;
        const QString table = Text(e.tableName);
        RegisterPickerAdd(Text(e.tableTag),
                          {Text(e.authCode), [make, table](QWidget* parent, TFrQuery& picker) {
                               // The dialog is deleted when the callback returns, whatever its
                               // result. StartAdd must come before exec so that the dialog opens
                               // in add mode for that table.
                               std::unique_ptr<TEditDialog> dialog(make(parent, picker));
                               dialog->StartAdd(table);
                               dialog->exec();
                           }});
    }
}

} // namespace fleet::client
