// The two browse buttons, driven through the real file dialogs.
#include "ModalAnswerer.h"
#include "QStringPrinter.h"
#include "Quorlen.h"
#include "RunBackground.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Types text into a line edit as one key stroke carrying it, which also covers the
// Chinese characters that key-by-key typing in QTest cannot produce.
void type_into(QLineEdit *line_edit, const QString &text)
{
    QTest::sendKeyEvent(QTest::Click, line_edit, Qt::Key_unknown, text, Qt::NoModifier);
}

const QString wrong_file_message = QStringLiteral("请选择IDM下载器     ");

// What the user saw of a file dialog.
struct SeenDialog {
    QString title;
    QStringList name_filters;
    QFileDialog::FileMode file_mode = QFileDialog::AnyFile;
    bool dirs_only = false;
    QWidget *parent = nullptr;
    QString folder; // canonical path of the folder the dialog opened at
};

class PickersTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch.isValid()); }

    QString make_file(const QString &relative_path) const
    {
        QString path = scratch.filePath(relative_path);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    QString make_folder(const QString &relative_path) const
    {
        QString path = scratch.filePath(relative_path);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    // Presses a browse button and answers its dialog: chooses path, or cancels when the
    // path is empty.
    SeenDialog press(QPushButton *browse, const QString &path)
    {
        SeenDialog seen;
        answerer.set_dialog_answer([&](QFileDialog &dialog) {
            seen = {dialog.windowTitle(),  dialog.nameFilters(),
                    dialog.fileMode(),     dialog.testOption(QFileDialog::ShowDirsOnly),
                    dialog.parentWidget(), dialog.directory().canonicalPath()};
            if (path.isEmpty()) {
                dialog.reject();
                return;
            }
            // Typed into the name field, as a user can: selectFile() leaves the field alone
            // while it has the focus, which the dialog gives it where windows get activated.
            auto *name_field = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name_field, nullptr);
            name_field->setText(QDir::toNativeSeparators(path));
            // accept() is protected in QFileDialog; through QDialog it runs the same checks.
            static_cast<QDialog &>(dialog).accept();
        });
        const int dialogs_before = answerer.dialogs_answered();
        browse->click();
        EXPECT_EQ(answerer.dialogs_answered(), dialogs_before + 1);
        return seen;
    }
    SeenDialog press_idm(const QString &path) { return press(window.btn_idm, path); }
    SeenDialog press_save(const QString &path) { return press(window.btn_save, path); }

    QTemporaryDir scratch;
    ModalAnswerer answerer;
    // A window whose runs these tests never start: it needs no course site.
    RunBackground background;
    Quorlen window{SiteSettings(), background};
};

TEST_F(PickersTest, IdmPickerAsksForAnExeAndTakesIdman)
{
    const QString chosen = make_file(QStringLiteral("Program Files/IDM/IDMan.exe"));
    const SeenDialog seen = press_idm(chosen);

    EXPECT_EQ(seen.title, QStringLiteral("选择IDM文件"));
    EXPECT_EQ(seen.name_filters, QStringList{QStringLiteral("程序(*.exe)")});
    EXPECT_EQ(seen.file_mode, QFileDialog::ExistingFile);
    EXPECT_EQ(seen.parent, window.btn_idm);
    EXPECT_EQ(window.idm, chosen);
    EXPECT_EQ(window.le_idm->text(), chosen);
    EXPECT_TRUE(answerer.boxes().isEmpty());
}

// Each file is chosen after an accepted one: a wrong name must keep the earlier choice.
TEST_F(PickersTest, IdmPickerChecksOnlyTheFileName)
{
    struct Case {
        QString file;
        bool accepted;
    };
    const Case cases[] = {
        {QStringLiteral("a/idman.exe"), true},
        {QStringLiteral("b/IDMAN.EXE"), true},
        {QStringLiteral("c/idman.EXE"), true},
        {QStringLiteral("d/IDMan2.exe"), false},
        {QStringLiteral("e/setup.exe"), false},
        {QStringLiteral("f/IDMan.exe.bak"), false},
#ifndef Q_OS_WIN
        // A backslash is an ordinary character in names here; the name check still cuts
        // at it, as it must for paths written the Windows way.
        {QStringLiteral("g/tools\\IDMan.exe"), true},
#endif
    };
    const QString earlier = make_file(QStringLiteral("earlier/IDMan.exe"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        press_idm(earlier);
        ASSERT_EQ(window.idm, earlier);
        const int boxes_before = answerer.boxes().size();

        const QString chosen = make_file(c.file);
        press_idm(chosen);

        const QString expected = c.accepted ? chosen : earlier;
        EXPECT_EQ(window.idm, expected);
        EXPECT_EQ(window.le_idm->text(), expected);
        if (c.accepted) {
            EXPECT_EQ(answerer.boxes().size(), boxes_before);
        } else {
            ASSERT_EQ(answerer.boxes().size(), boxes_before + 1);
            const ShownBox &box = answerer.boxes().last();
            EXPECT_EQ(box.text, wrong_file_message);
            EXPECT_EQ(box.title, QStringLiteral("提示"));
            EXPECT_EQ(box.parent, window.btn_idm);
            EXPECT_EQ(box.icon, QMessageBox::Information);
            EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        }
    }
}

TEST_F(PickersTest, CancellingTheIdmPickerDiscardsTheEarlierChoice)
{
    press_idm(make_file(QStringLiteral("IDM/IDMan.exe")));
    press_idm(QString());

    EXPECT_TRUE(window.idm.isEmpty());
    EXPECT_TRUE(window.le_idm->text().isEmpty());
    EXPECT_TRUE(answerer.boxes().isEmpty());
}

TEST_F(PickersTest, TypedIdmPathIsNeverTaken)
{
    const QString typed = make_file(QStringLiteral("IDM/IDMan.exe"));
    type_into(window.le_idm, typed);
    EXPECT_TRUE(window.idm.isEmpty());

    press_idm(make_file(QStringLiteral("setup.exe")));

    EXPECT_EQ(answerer.box_texts(), QStringList{wrong_file_message});
    EXPECT_TRUE(window.idm.isEmpty());
    EXPECT_EQ(window.le_idm->text(), typed);
}

// A first press asks for "D:/", which this system lacks, so the dialog cannot show it;
// it must not open at the typed folder, though, which does exist.
TEST_F(PickersTest, CancelTakesTheTypedFolder)
{
    const QString typed = make_folder(QStringLiteral("课程"));
    type_into(window.le_save, typed);

    const SeenDialog seen = press_save(QString());

    EXPECT_EQ(seen.title, QStringLiteral("选择保存文件夹"));
    EXPECT_TRUE(seen.dirs_only);
    EXPECT_EQ(seen.parent, window.btn_save);
    EXPECT_NE(seen.folder, QDir(typed).canonicalPath());
    EXPECT_EQ(window.select_path, typed);
    EXPECT_EQ(window.download_path, typed);
    EXPECT_EQ(window.le_save->text(), typed);
}

TEST_F(PickersTest, CancelWithEmptySaveFieldLeavesNoSaveFolder)
{
    press_save(QString());
    EXPECT_TRUE(window.download_path.isEmpty());
    EXPECT_TRUE(window.le_save->text().isEmpty());

    press_save(QString());
    EXPECT_TRUE(window.download_path.isEmpty());
    EXPECT_TRUE(window.le_save->text().isEmpty());
}

TEST_F(PickersTest, ChosenFolderIsWhereTheNextPressOpens)
{
    const QString chosen = make_folder(QStringLiteral("课程"));
    press_save(chosen);
    EXPECT_EQ(window.download_path, chosen);
    EXPECT_EQ(window.le_save->text(), chosen);

    const QString other = make_folder(QStringLiteral("其他"));
    EXPECT_EQ(press_save(other).folder, QDir(chosen).canonicalPath());
    EXPECT_EQ(window.download_path, other);

    EXPECT_EQ(press_save(QString()).folder, QDir(other).canonicalPath());
    EXPECT_EQ(window.download_path, other);

    window.le_save->clear();
    press_save(QString());
    EXPECT_TRUE(window.download_path.isEmpty());
    EXPECT_TRUE(window.le_save->text().isEmpty());
}

TEST(SaveStartFolderTest, DriveDUntilAFolderIsChosenOrWhenTheFieldIsEmpty)
{
    struct Case {
        QString save_folder;
        QString field_text;
        QString start;
    };
    const QString typed = QStringLiteral("E:/课程");
    const Case cases[] = {
        {QStringLiteral("D:"), QString(), QStringLiteral("D:/")},
        {QStringLiteral("D:"), typed, QStringLiteral("D:/")},
        {typed, typed, typed},
        {typed, QStringLiteral("F:/其他"), QStringLiteral("F:/其他")},
        {typed, QString(), QStringLiteral("D:/")},
        {QString(), QString(), QStringLiteral("D:/")},
        {QString(), typed, typed},
        // Only the untouched default counts as no choice.
        {QStringLiteral("D:/"), typed, typed},
        {QStringLiteral("d:"), typed, typed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.save_folder + QStringLiteral(" | ") + c.field_text).toStdString());
        EXPECT_EQ(Quorlen::save_start_folder(c.save_folder, c.field_text), c.start);
    }
}

} // namespace
