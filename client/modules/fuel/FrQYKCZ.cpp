#include "FrQYKCZ.h"

#include "DateEdit.h"
#include "FuelCommon.h"
#include "ScreenRegistry.h"

#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>

namespace fleet::client {

ListScreenConfig TFrQYKCZ::Config() {
    ListScreenConfig c;
    c.formName = QStringLiteral("FrQYKCZ");
    c.caption = QStringLiteral("油卡使用记录");
    c.authCode = QStringLiteral("0704");
    c.selectProc = QStringLiteral("prQYKCZ_Sel");
    c.args = ListArgs::KeywordUserPeriod;
    c.keywordHint = QStringLiteral("卡号");
    c.periodCaption = QStringLiteral("起始日期");
    c.columns = FuelColumns({
        {u"日期", 90},
        {u"类别", 70},
        {u"车牌号", 90},
        {u"油卡号", 130},
        {u"发生额度", 100, true},
        {u"油卡余额", 100},
        {u"加油数量", 80, true},
        {u"经办人", 80},
        {u"地点", 150},
        {u"备注", 180},
        {u"编号", 80},
    });
    // Opening the screen is the right to read it; printing asks no code of its own.
    c.actionAuth.print = QStringLiteral("0704");
    c.locateColumn = QStringLiteral("日期");
    c.helpKeyword = QStringLiteral("油卡使用记录");
    c.hint = QStringLiteral("油卡使用记录");
    return c;
}

TFrQYKCZ::TFrQYKCZ(QWidget* parent) : TListScreen(Config(), parent) {}

QStringList TFrQYKCZ::SelectArguments(const QString& keyword) const {
    return {keyword, DateArg(EBedt), DateArg(EEndt)};
}

void ShowCardRecord(QWidget* parent, const QString& number) {
    auto load = [&](TFrQYKCZ* screen) {
        screen->EQuery->setText(number);
        // The card's whole history up to the end of the shown period.
        screen->EBedt->clear();
        screen->RefreshList(number, {});
    };
    if (auto* host = dynamic_cast<ScreenHost*>(parent->window())) {
        if (auto* screen = qobject_cast<TFrQYKCZ*>(
                ScreenRegistry::Instance().OpenPage(QStringLiteral("TFrQYKCZ"), *host, false))) {
            load(screen);
            return;
        }
    }
    QDialog window(parent);
    window.setWindowTitle(QStringLiteral("油卡使用记录"));
    window.resize(1000, 560);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* screen = new TFrQYKCZ(&window);
    layout->addWidget(screen);
    load(screen);
    window.exec();
}

} // namespace fleet::client
