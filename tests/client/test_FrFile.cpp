// Attachments end to end against a real server: a binary file stored against a vehicle from
// the vehicle list, listed, opened through the desktop from a working copy, saved elsewhere
// byte for byte and deleted; and the add dialog's checks in their order.

#include "ClientHome.h"
#include "ClientTestSupport.h"
#include "LookupEdit.h"
#include "archive/FrJCCar.h"
#include "common/FrFile.h"
#include "common/ModuleCommon.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace fleet;
using namespace fleet::client;
using namespace fleet::client::test;

namespace {

/// One server for the suite; a fresh client home, connection and sign-in per test, with the
/// desktop's file opener recorded.
class FrFileTest : public SharedServerTest {
protected:
    // Replaces the desktop's file opener with one that only records the path it is given and
    // reports success, so viewing an attachment opens no real program; the opener it replaces is
    // kept for TearDown.
    void SetUp() override {
        SharedServerTest::SetUp();
        previousOpener_ = SetDesktopOpener([this](const QString& path) {
            opened.append(path);
            return true;
        });
    }
    // The recorded opener is swapped back before the shared teardown runs, so later suites see the
    // opener they had before.
    void TearDown() override {
        SetDesktopOpener(previousOpener_);
        SharedServerTest::TearDown();
    }

    /// Every byte value, twice, with zeros in between: what a text round trip would spoil.
    static QByteArray BinaryContent() {
        // Two rounds of 256 byte values, each followed by a zero byte: 2 × 256 × 2 = 1024 bytes.
        QByteArray bytes;
        for (int round = 0; round < 2; ++round)
            for (int b = 0; b < 256; ++b) {
                bytes.append(char(b));
                bytes.append('\0');
            }
        return bytes;
    }
    // Writes into the test's client home. A failed open is reported as a test failure, but the
    // path is still returned. The QFile is closed when it goes out of scope, so the bytes are on
    // disk before the caller uses the path.
    QString WriteFile(const QString& name, const QByteArray& content) {
        const QString path = home.path(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(content);
        return path;
    }
    // An unreadable file gives an empty array, so a comparison with the expected content fails
    // instead of stopping the test.
    static QByteArray ReadFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The paths handed to the desktop opener, in call order.
    QStringList opened;
    DesktopOpener previousOpener_;
};

TEST_F(FrFileTest, BinaryFileRoundTripThroughAVehiclesAttachments) {
    const QString vehicle = AddVehicle(QStringLiteral("京E00005"));
    const QByteArray content = BinaryContent();
    // The name has two dots. The add dialog keeps everything before the last one as the name
    // ("scan.v2") and the rest as the extension (".bin").
    const QString source = WriteFile(QStringLiteral("scan.v2.bin"), content);
    const QString copy = home.path(QStringLiteral("copy.bin"));
    // An older working copy of the same name is replaced by the view.
    QDir().mkpath(home.path(QStringLiteral("File")));
    // A stale working copy with the name the view will use. The view must overwrite it, which is
    // why the bytes opened are compared with the full content.
    WriteFile(QStringLiteral("File/登记证.v2.bin"), "old");

    TFrJCCar vehicles;
    ASSERT_TRUE(vehicles.RefreshList({}, vehicle));
    // The whole attachment cycle runs inside the handler of the modal that the vehicle list's
    // SbFile click opens at the end of the test.
    ModalScript script({
        [&](QWidget* w) {
            auto* files = w->findChild<TFrFile*>();
            ASSERT_NE(files, nullptr);
            // A vehicle's attachments are owned by the vehicle's code in both GLID and CLID, with
            // type 1.
            EXPECT_EQ(files->Owner().GLID, vehicle);
            EXPECT_EQ(files->Owner().CLID, vehicle);
            EXPECT_EQ(files->Owner().Type, 1);
            EXPECT_TRUE(files->ADOQuery1().isActive());
            EXPECT_TRUE(files->ADOQuery1().isEmpty());
            // Handles the add dialog that the SbAdd click below opens. The owner's plate and code
            // come pre-filled from the list.
            OnNextModal<TFrFileAdd>([&](TFrFileAdd* d) {
                EXPECT_EQ(d->ECPH->text(), QStringLiteral("京E00005"));
                EXPECT_EQ(d->ECPH->HelpKeyword(), vehicle);
                d->ChooseFile(source);
                EXPECT_EQ(d->EFile->text(), QStringLiteral("scan.v2"));
                EXPECT_EQ(d->Extension(), QStringLiteral(".bin"));
                d->EFile->setText(QStringLiteral("登记证.v2")); // a dot in the name is fine
                d->ERemark->setPlainText(QStringLiteral("扫描件"));
                Shot(d, "attachment_add");
                d->SbSave->click();
                EXPECT_EQ(messages.last(), QStringLiteral("保存成功！"));
            });
            files->SbAdd->click();
            // After the add dialog saves, the list is reloaded and holds the one new row.
            ASSERT_EQ(files->ADOQuery1().rowCount(), 1);
            const auto text = [&](QStringView column) {
                return files->ADOQuery1().text(0, column);
            };
            EXPECT_EQ(text(u"车牌号"), QStringLiteral("京E00005"));
            EXPECT_EQ(text(u"附件类别"), QStringLiteral("车辆附件"));
            EXPECT_EQ(text(u"附件名称"), QStringLiteral("登记证.v2"));
            EXPECT_EQ(text(u"上传人"), QStringLiteral("admin"));
            EXPECT_EQ(text(u"上传日期"), QStringLiteral("2024-02-10"));
            EXPECT_EQ(text(u"说明"), QStringLiteral("扫描件"));
            Shot(w, "attachment_list");

            // Viewing writes a working copy named after the attachment plus its stored extension
            // and hands that path to the desktop opener.
            files->ActionButton(QStringLiteral("SbSee"))->click();
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(QFileInfo(opened[0]).fileName(), QStringLiteral("登记证.v2.bin"));
            EXPECT_EQ(ReadFile(opened[0]), content);

            OnNextModal<QFileDialog>([&](QFileDialog* save) {
                save->selectFile(copy);
                static_cast<QDialog*>(save)->accept(); // hidden by QFileDialog
            });
            files->ActionButton(QStringLiteral("SbSaveAs"))->click();
            EXPECT_EQ(ReadFile(copy), content);
            EXPECT_EQ(messages.last(), QStringLiteral("保存成功！"));

            // The code is read before the delete, because the row is gone afterwards.
            const QString code = text(u"编号");
            // Answers the delete confirmation with Yes.
            messages.questionAnswer = QMessageBox::Yes;
            files->Sbdelete->click();
            // The confirmation comes before the result message, so it is the second-to-last
            // message shown.
            ASSERT_GE(messages.shown.size(), 2u);
            EXPECT_EQ(
                messages.shown[messages.shown.size() - 2].text,
                QStringLiteral("您确定要删除车辆:\"京E00005\"编号:\"%1\"的附件吗?").arg(code));
            EXPECT_EQ(messages.last(), QStringLiteral("删除成功！"));
            EXPECT_TRUE(files->ADOQuery1().isEmpty());
            // Closing the attachments dialog lets the SbFile click return.
            files->SbClose->click();
        },
    });
    vehicles.ActionButton(QStringLiteral("SbFile"))->click();
}

// Each case breaks one check while keeping the earlier checks satisfied. The message therefore
// shows the order: plate empty, path empty, path missing, name empty, forbidden characters, and
// the plate matching the kept code.
TEST_F(FrFileTest, AddDialogChecksInOrder) {
    const QString vehicle = AddVehicle(QStringLiteral("京F00006"));
    const QString other = AddVehicle(QStringLiteral("京F00007"));
    const QString file = WriteFile(QStringLiteral("a.txt"), "x");
    const QString badName = QStringLiteral("附件名称不能包含:＂\\ 、/ 、: 、* 、?、 \"、 <、>＂!");
    const struct {
        QString plate, code, path, name;
        QString message;
    } cases[] = {
        {{}, vehicle, file, QStringLiteral("a"), QStringLiteral("车牌号不能为空!")},
        {QStringLiteral("京F00006"),
         vehicle,
         {},
         QStringLiteral("a"),
         QStringLiteral("附件路径不能为空!")},
        {QStringLiteral("京F00006"), vehicle, home.path(QStringLiteral("gone.txt")),
         QStringLiteral("a"), QStringLiteral("附件路径无效!")},
        {QStringLiteral("京F00006"), vehicle, file, {}, QStringLiteral("附件名称不能为空!")},
        {QStringLiteral("京F00006"), vehicle, file, QStringLiteral("a/b"), badName},
        {QStringLiteral("京F00006"), vehicle, file, QStringLiteral("a:b"), badName},
        // The plate typed must be the vehicle whose code the lookup kept.
        {QStringLiteral("京F00006"), other, file, QStringLiteral("a"),
         QStringLiteral("对不起,车牌号:\"京F00006\"无效!")},
    };
    // A fresh dialog for each case, so no field or result carries over between cases.
    for (const auto& c : cases) {
        TFrFileAdd d;
        // The owner is always the first vehicle. In the last case the lookup keeps the other
        // vehicle's code while the first vehicle's plate is typed.
        d.SetOwner({vehicle, vehicle, QStringLiteral("京F00006"), 1});
        d.ECPH->setText(c.plate);
        d.ECPH->setHelpKeyword(c.code);
        d.EPath->setText(c.path);
        d.EFile->setText(c.name);
        d.SbSaveClick();
        EXPECT_EQ(messages.last(), c.message) << c.name.toStdString();
        // Every refused save leaves the dialog without an accepted result.
        EXPECT_NE(d.result(), int(mrOk));
    }
}

} // namespace
