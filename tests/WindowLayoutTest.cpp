// The main window as it opens: widget tree, placements, fonts, texts, groups, status-bar link.
#include "QStringPrinter.h"
#include "Quorlen.h"
#include "RunBackground.h"
#include "SiteSettings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The family set on the grade widgets; rows with the default font are checked not to have it.
const QString grade_font_family = QStringLiteral("微软雅黑 Semibold");

// Grade means a font set on the widget itself, Default one that it was not given. A font merely
// inherited from a parent does not count as Grade.
enum class Font { Grade, Default };

// One expected widget. The rows serve twice: each is looked up by name, and their order is
// compared with the window's own order of widgets.
struct WidgetRow {
    const char *name;
    const char *class_name;
    const char *parent;
    QRect geometry; // null where a layout or the main window places the widget
    Font font;
    const char *text_property; // null for widgets without a text of their own
    // Read as UTF-8, unlike the names, which are plain Latin-1. It is null exactly where
    // text_property is null.
    const char *text;
};

// Every named widget, in the order of creation.
const WidgetRow widget_table[] = {
    {"centralwidget", "QWidget", "MainWindow", {}, Font::Default, nullptr, nullptr},
    {"gbox_xd", "QGroupBox", "centralwidget", {20, 30, 251, 221}, Font::Grade, "title", "学段"},
    {"gbox_xd_xx", "QGroupBox", "gbox_xd", {21, 35, 209, 82}, Font::Grade, "title", "小学"},
    {"radio_1", "QRadioButton", "gbox_xd_xx", {}, Font::Grade, "text", "一年级"},
    {"radio_2", "QRadioButton", "gbox_xd_xx", {}, Font::Grade, "text", "二年级"},
    {"radio_3", "QRadioButton", "gbox_xd_xx", {}, Font::Grade, "text", "三年级"},
    {"radio_4", "QRadioButton", "gbox_xd_xx", {}, Font::Grade, "text", "四年级"},
    {"radio_5", "QRadioButton", "gbox_xd_xx", {}, Font::Grade, "text", "五年级"},
    {"radio_6", "QRadioButton", "gbox_xd_xx", {}, Font::Grade, "text", "六年级"},
    {"gbox_xd_cz", "QGroupBox", "gbox_xd", {21, 135, 209, 56}, Font::Grade, "title", "初中"},
    {"radio_7", "QRadioButton", "gbox_xd_cz", {}, Font::Grade, "text", "七年级"},
    {"radio_8", "QRadioButton", "gbox_xd_cz", {}, Font::Grade, "text", "八年级"},
    {"radio_9", "QRadioButton", "gbox_xd_cz", {}, Font::Grade, "text", "九年级"},
    {"gbox_other",
     "QGroupBox",
     "centralwidget",
     {20, 280, 371, 91},
     Font::Default,
     "title",
     "其他选项"},
    {"lb_save", "QLabel", "gbox_other", {16, 23, 60, 16}, Font::Default, "text", "保存地址："},
    {"btn_save", "QPushButton", "gbox_other", {280, 23, 75, 23}, Font::Default, "text", "浏览"},
    {"le_save", "QLineEdit", "gbox_other", {82, 24, 191, 20}, Font::Default, "text", ""},
    {"le_idm", "QLineEdit", "gbox_other", {82, 55, 191, 20}, Font::Default, "text", ""},
    {"btn_idm", "QPushButton", "gbox_other", {280, 54, 75, 23}, Font::Default, "text", "浏览"},
    {"lb_idm", "QLabel", "gbox_other", {16, 54, 60, 16}, Font::Default, "text", "IDM地址："},
    {"btn_down",
     "QPushButton",
     "centralwidget",
     {440, 310, 71, 31},
     Font::Default,
     "text",
     "开始爬取"},
    {"gbox_qk",
     "QGroupBox",
     "centralwidget",
     {20, 390, 531, 211},
     Font::Default,
     "title",
     "已爬课程"},
    {"textEdit", "QTextEdit", "gbox_qk", {}, Font::Default, "plainText", ""},
    {"groupBox", "QGroupBox", "centralwidget", {300, 30, 251, 221}, Font::Default, "title", "学科"},
    {"cb_ms", "QCheckBox", "groupBox", {174, 169, 47, 16}, Font::Default, "text", "美术"},
    {"cb_ty", "QCheckBox", "groupBox", {103, 169, 47, 16}, Font::Default, "text", "体育"},
    {"cb_yy", "QCheckBox", "groupBox", {31, 169, 47, 16}, Font::Default, "text", "音乐"},
    {"cb_hx", "QCheckBox", "groupBox", {103, 105, 47, 16}, Font::Default, "text", "化学"},
    {"cb_ls", "QCheckBox", "groupBox", {31, 137, 47, 16}, Font::Default, "text", "历史"},
    {"cb_dl", "QCheckBox", "groupBox", {103, 137, 47, 16}, Font::Default, "text", "地理"},
    {"cb_sw", "QCheckBox", "groupBox", {174, 137, 47, 16}, Font::Default, "text", "生物"},
    {"cb_wl", "QCheckBox", "groupBox", {31, 105, 47, 16}, Font::Default, "text", "物理"},
    {"cb_yw", "QCheckBox", "groupBox", {31, 41, 47, 16}, Font::Default, "text", "语文"},
    {"cb_sx", "QCheckBox", "groupBox", {103, 41, 47, 16}, Font::Default, "text", "数学"},
    {"cb_en", "QCheckBox", "groupBox", {174, 41, 47, 16}, Font::Default, "text", "英语"},
    {"cb_df", "QCheckBox", "groupBox", {31, 73, 47, 16}, Font::Default, "text", "道法"},
    {"cb_kx", "QCheckBox", "groupBox", {103, 73, 47, 16}, Font::Default, "text", "科学"},
    {"cb_xx", "QCheckBox", "groupBox", {174, 73, 47, 16}, Font::Default, "text", "信息"},
    {"menubar", "QMenuBar", "MainWindow", {0, 0, 574, 23}, Font::Default, nullptr, nullptr},
    {"statusbar", "QStatusBar", "MainWindow", {}, Font::Default, nullptr, nullptr},
};

// The link test expects this base, port included, in front of its path, which shows that the label
// follows the settings passed in SetUp.
const QString test_site_base = QStringLiteral("http://courses.quorlen.test:8123");

// Googletest makes a new fixture for every test, so each one starts with a freshly built window
// and changes made by one test do not reach the next.
class WindowLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The addresses are passed in directly instead of through SiteSettings::load, so no
        // environment variable or ini file decides what the link test sees.
        window = std::make_unique<Quorlen>(
            SiteSettings{test_site_base, QStringLiteral("http://video.quorlen.test")}, background);
    }

    // Named widgets in creation order, without the toolkit's own inner parts.
    QStringList named_widgets() const
    {
        QStringList names;
        // findChildren goes down the whole tree, listing a widget before its descendants and those
        // before its next sibling. That is why gbox_xd_xx and its six radio buttons come before
        // gbox_xd_cz in the table.
        for (const QWidget *widget : window->findChildren<QWidget *>()) {
            const QString name = widget->objectName();
            // Qt names some inner parts itself, such as the viewport of a text edit, with this
            // prefix. Widgets without a name, the status-bar label among them, are left out as
            // well.
            if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
                names << name;
        }
        return names;
    }

    // Declared before the window because members are destroyed in reverse order: the window, which
    // was given this object, goes first.
    RunBackground background;
    std::unique_ptr<Quorlen> window;
};

// The loop checks the widgets the table knows of; the comparison of names after it catches a
// widget that the table lacks or that stands in another place. A new named widget therefore needs
// a row at its place in the order.
TEST_F(WindowLayoutTest, WidgetTreeMatchesTheTable)
{
    QStringList expected_names;
    for (const WidgetRow &row : widget_table) {
        SCOPED_TRACE(row.name);
        expected_names << QString::fromLatin1(row.name);
        const auto *widget = window->findChild<QWidget *>(QString::fromLatin1(row.name));
        // The lines below use the pointer, so a missing widget has to end the test here.
        ASSERT_NE(widget, nullptr);
        // className() gives the widget's actual class, so a subclass with its own Q_OBJECT would
        // not pass for the plain Qt class in the table.
        EXPECT_STREQ(widget->metaObject()->className(), row.class_name);
        ASSERT_NE(widget->parentWidget(), nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(row.parent));
        // Sizes given by a layout depend on the style and font metrics, so rows without a
        // rectangle are not compared.
        if (!row.geometry.isNull()) {
            EXPECT_EQ(widget->geometry(), row.geometry);
        }
        // The attribute is set when a widget is given a font of its own. The radio buttons would
        // look the same with the font inherited from their group box, but would fail here.
        EXPECT_EQ(widget->testAttribute(Qt::WA_SetFont), row.font == Font::Grade);
        if (row.font == Font::Grade) {
            EXPECT_EQ(widget->font().family(), grade_font_family);
            EXPECT_TRUE(widget->font().bold());
            // 75 is QFont::Bold on the weight scale of Qt 5. bold() is already true for the
            // lighter DemiBold, so the weight is checked too.
            EXPECT_EQ(widget->font().weight(), 75);
        } else {
            EXPECT_NE(widget->font().family(), grade_font_family);
        }
        // The property is read by name, which lets one line serve different classes: "title" for
        // gbox_xd gives 学段, "text" for radio_1 gives 一年级.
        if (row.text_property) {
            EXPECT_EQ(widget->property(row.text_property).toString(), QString::fromUtf8(row.text));
        }
    }
    EXPECT_EQ(named_widgets(), expected_names);
}

// Each grade is looked up in its grid, and the item counts of 6 and 3 then leave no room for
// anything else in the grids.
TEST_F(WindowLayoutTest, LayoutsPlaceGradesInGridCellsAndFillTheCourseBox)
{
    struct Cell {
        QWidget *radio;
        QGridLayout *grid;
        int row;
        int column;
    };
    const Cell cells[] = {
        {window->radio_1, window->gridLayout, 0, 0},
        {window->radio_2, window->gridLayout, 0, 1},
        {window->radio_3, window->gridLayout, 0, 2},
        {window->radio_4, window->gridLayout, 1, 0},
        {window->radio_5, window->gridLayout, 1, 1},
        {window->radio_6, window->gridLayout, 1, 2},
        {window->radio_7, window->gridLayout_2, 0, 0},
        {window->radio_8, window->gridLayout_2, 0, 1},
        {window->radio_9, window->gridLayout_2, 0, 2},
    };
    EXPECT_EQ(window->gridLayout->objectName(), QStringLiteral("gridLayout"));
    EXPECT_EQ(window->gbox_xd_xx->layout(), window->gridLayout);
    EXPECT_EQ(window->gridLayout->count(), 6);
    EXPECT_EQ(window->gridLayout_2->objectName(), QStringLiteral("gridLayout_2"));
    EXPECT_EQ(window->gbox_xd_cz->layout(), window->gridLayout_2);
    EXPECT_EQ(window->gridLayout_2->count(), 3);
    for (const Cell &cell : cells) {
        SCOPED_TRACE(cell.radio->objectName().toStdString());
        // getItemPosition leaves these untouched when the radio button is not in the grid and
        // indexOf gives -1. The starting values match no expected cell or span, so such a button
        // fails the checks.
        int row = -1, column = -1, row_span = 0, column_span = 0;
        cell.grid->getItemPosition(cell.grid->indexOf(cell.radio), &row, &column, &row_span,
                                   &column_span);
        EXPECT_EQ(row, cell.row);
        EXPECT_EQ(column, cell.column);
        EXPECT_EQ(row_span, 1);
        EXPECT_EQ(column_span, 1);
    }

    EXPECT_EQ(window->horizontalLayout_4->objectName(), QStringLiteral("horizontalLayout_4"));
    EXPECT_STREQ(window->horizontalLayout_4->metaObject()->className(), "QHBoxLayout");
    EXPECT_EQ(window->gbox_qk->layout(), window->horizontalLayout_4);
    // itemAt(0) is null for an empty layout, so the count must hold before the item is used.
    ASSERT_EQ(window->horizontalLayout_4->count(), 1);
    EXPECT_EQ(window->horizontalLayout_4->itemAt(0)->widget(), window->textEdit);
    // Without a layout the central widget leaves its children at the fixed rectangles of the
    // table, which the resize test also depends on.
    EXPECT_EQ(window->centralwidget->layout(), nullptr);
}

// A button's id is its position in these lists, counted from 0: radio_1 has 0 and radio_9 has 8,
// cb_yw has 0 and cb_hx has 13. Reordering a list changes what an id means.
TEST_F(WindowLayoutTest, ButtonGroupsHoldGradesAndSubjectsUnderTheirIds)
{
    const QList<QAbstractButton *> grades = {window->radio_1, window->radio_2, window->radio_3,
                                             window->radio_4, window->radio_5, window->radio_6,
                                             window->radio_7, window->radio_8, window->radio_9};
    // This is the order of the ids, not the order of creation: the table begins with cb_ms, which
    // has id 7 here.
    const QList<QAbstractButton *> subjects = {
        window->cb_yw, window->cb_sx, window->cb_en, window->cb_df, window->cb_kx,
        window->cb_ty, window->cb_yy, window->cb_ms, window->cb_xx, window->cb_ls,
        window->cb_dl, window->cb_sw, window->cb_wl, window->cb_hx};

    // Radio buttons exclude one another by themselves only under the same parent. The grades sit
    // in two group boxes, so it takes this group to keep a single grade chosen across both.
    EXPECT_TRUE(window->btn_group->exclusive());
    EXPECT_EQ(window->btn_group->buttons(), grades);
    for (int id = 0; id < grades.size(); ++id)
        EXPECT_EQ(window->btn_group->id(grades[id]), id);

    EXPECT_FALSE(window->cb_group->exclusive());
    EXPECT_EQ(window->cb_group->buttons(), subjects);
    for (int id = 0; id < subjects.size(); ++id)
        EXPECT_EQ(window->cb_group->id(subjects[id]), id);

    // Starts without buttons, as nothing has filled it when the window opens.
    EXPECT_FALSE(window->select_group->exclusive());
    EXPECT_TRUE(window->select_group->buttons().isEmpty());

    for (const QButtonGroup *group : {window->btn_group, window->cb_group, window->select_group}) {
        // Without a parent the groups are not deleted along with the window's children, nor found
        // by a search among them.
        EXPECT_EQ(group->parent(), nullptr);
        EXPECT_TRUE(group->objectName().isEmpty());
    }
}

TEST_F(WindowLayoutTest, WindowOpensWithNothingChosen)
{
    EXPECT_EQ(window->objectName(), QStringLiteral("MainWindow"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorlen云课堂视频爬取工具"));
    EXPECT_EQ(window->size(), QSize(574, 625));
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(window->centralWidget(), window->centralwidget);
    EXPECT_EQ(window->menuBar(), window->menubar);
    EXPECT_TRUE(window->menubar->actions().isEmpty());
    EXPECT_EQ(window->statusBar(), window->statusbar);

    // An exclusive group still starts with no button checked; it enforces a single choice once
    // there is one.
    EXPECT_EQ(window->btn_group->checkedButton(), nullptr);
    for (const QAbstractButton *box : window->cb_group->buttons()) {
        EXPECT_TRUE(box->isEnabled()) << box->text().toStdString();
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    }
    // A placeholder shows while the field is empty and is not part of its text, which the table
    // expects to be "".
    EXPECT_EQ(window->le_save->placeholderText(), QStringLiteral("默认D盘"));
    EXPECT_EQ(window->le_idm->placeholderText(), QStringLiteral("IDM 地址"));
    EXPECT_EQ(window->le_save->minimumSize(), QSize(100, 0));
    EXPECT_EQ(window->le_idm->minimumSize(), QSize(100, 0));
    EXPECT_FALSE(window->textEdit->isReadOnly());

    // Ids start at 0, so -1 stands for no grade chosen.
    EXPECT_EQ(window->grade_id, -1);
    EXPECT_TRUE(window->grade_name.isEmpty());
    EXPECT_TRUE(window->idm.isEmpty());
    // The path is already set although le_save is empty, and agrees with the D drive named in its
    // placeholder.
    EXPECT_EQ(window->download_path, QStringLiteral("D:"));
    EXPECT_TRUE(window->select_path.isEmpty());
}

TEST_F(WindowLayoutTest, StatusBarLabelLinksToTheCourseIndex)
{
    const QLabel *label = window->label;
    EXPECT_TRUE(label->objectName().isEmpty());
    EXPECT_EQ(label->parentWidget(), window->statusbar);
    // Relative to the status bar: the label begins 20 pixels above its top edge and runs from x
    // 480 to 1091, past the 574 pixels of the window's opening width.
    EXPECT_EQ(label->geometry(), QRect(480, -20, 611, 60));
    EXPECT_TRUE(label->openExternalLinks());
    // As plain text the label would show the markup itself instead of a link.
    EXPECT_NE(label->textFormat(), Qt::PlainText);

    // The label's whole text is one link.
    QTextDocument document;
    // The text is parsed rather than compared as a string, so the markup may change as long as the
    // visible words and the link stay the same.
    document.setHtml(label->text());
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Quorlen云课堂"));
    QStringList hrefs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A fragment is a run of text with one format. Any text outside the link would be a
        // fragment without an anchor and fail; a link split by a change of style would add a
        // second href and fail the comparison below.
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            EXPECT_TRUE(format.isAnchor()) << fragment.fragment().text().toStdString();
            hrefs << format.anchorHref();
        }
    }
    EXPECT_EQ(hrefs, QStringList{test_site_base + QStringLiteral("/Course/Index")});
}

TEST_F(WindowLayoutTest, CentralAreaStaysPutWhenTheWindowIsResized)
{
    window->show();
    // Showing the window lets its layouts settle. Rectangles taken earlier could change for that
    // reason alone, without any resize.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QList<QWidget *> placed = window->centralwidget->findChildren<QWidget *>();
    // The label lives in the status bar, so the search under the central widget does not find it.
    // It has no name either, which leaves the failure message below blank for it.
    placed << window->label;
    QList<QRect> before;
    // Geometry is relative to the parent, so the label counts as unmoved even though the status
    // bar itself shifts with the window's bottom edge.
    for (const QWidget *widget : placed)
        before << widget->geometry();

    window->resize(900, 800);
    // Lets pending layout requests and resize events run before the rectangles are compared.
    QCoreApplication::processEvents();

    for (int i = 0; i < placed.size(); ++i)
        EXPECT_EQ(placed[i]->geometry(), before[i]) << placed[i]->objectName().toStdString();
}

// The icon is read by relative path, so it depends on the working folder at start.
TEST(WindowIconTest, IconComesFromTheWorkingFolderWhenPresent)
{
    // The working folder belongs to the whole process, so it has to be put back for the tests that
    // follow, and before the temporary folders are removed at the end.
    const QString saved_folder = QDir::currentPath();
    QTemporaryDir with_icon;
    QTemporaryDir without_icon;
    ASSERT_TRUE(with_icon.isValid() && without_icon.isValid());
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(with_icon.filePath(QStringLiteral("quorlen.png"))));

    RunBackground background;
    QDir::setCurrent(with_icon.path());
    // The window is a temporary that is gone at the end of this statement, before the folder
    // changes again.
    const bool icon_loaded = !Quorlen(SiteSettings(), background).windowIcon().isNull();
    QDir::setCurrent(without_icon.path());
    // windowIcon() falls back to the application's icon when the window has none, so a null result
    // also depends on the test program setting no icon.
    const bool icon_missing = Quorlen(SiteSettings(), background).windowIcon().isNull();
    QDir::setCurrent(saved_folder);

    EXPECT_TRUE(icon_loaded);
    EXPECT_TRUE(icon_missing);
}

} // namespace
