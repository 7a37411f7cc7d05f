/*
 * Builds the main window's widget tree and fills in its texts. setupUi() creates the widgets box
 * by box, registers grade and subject buttons under numeric ids, sets the texts through
 * retranslateUi() and last lets Qt connect slots by object name, so the names have to be in place
 * by then. The widget pointers are null until setupUi() has run, so retranslateUi() cannot come
 * before it.
 */
#include "QuorlenUi.h"

#include "SiteAddresses.h"
#include "SiteSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTextEdit>

namespace {

// The parent owns the new widget and deletes it. connectSlotsByName() finds the widget by the
// object name set here.
template <typename Widget>
Widget *create(QWidget *parent, const char *object_name)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(object_name));
    return widget;
}

// The rectangle is in the parent's coordinates and does not follow a resize of the window.
template <typename Widget>
Widget *create(QWidget *parent, const char *object_name, const QRect &geometry)
{
    Widget *widget = create<Widget>(parent, object_name);
    widget->setGeometry(geometry);
    return widget;
}

// The grid has to be installed on its group box already: parentWidget() then returns that box,
// which becomes the radio button's parent.
QRadioButton *create_grade_radio(QGridLayout *grid, const char *object_name, const QFont &font,
                                 int row, int column)
{
    auto *radio = create<QRadioButton>(grid->parentWidget(), object_name);
    radio->setFont(font);
    grid->addWidget(radio, row, column, 1, 1);
    return radio;
}

// Looks the text up under the context "MainWindow", which a translation file has to use as well;
// without a match the source text itself comes back. It is read as UTF-8, so the literals have to
// be compiled as UTF-8.
QString translated(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

} // namespace

// Before setupUi() the pointers are null and delete does nothing. A group does not own its
// buttons; those go with their parent widgets.
Ui_MainWindow::~Ui_MainWindow()
{
    delete btn_group;
    delete cb_group;
    delete select_group;
}

// Meant for one call per object: a second would overwrite the group pointers, and the destructor
// frees only the last ones.
void Ui_MainWindow::setupUi(QMainWindow *main_window, const SiteSettings &settings)
{
    main_window->setObjectName(QStringLiteral("MainWindow"));
    main_window->setEnabled(true);
    // Without a readable icon file the window keeps the platform's default icon.
    const QIcon icon(QStringLiteral("quorlen.png"));
    // A QIcon made from a file name can be non-null though the file cannot be read, so its sizes
    // are asked for instead.
    if (!icon.availableSizes().isEmpty())
        main_window->setWindowIcon(icon);
    main_window->resize(574, 625);

    centralwidget = create<QWidget>(main_window, "centralwidget");

    gbox_xd = create<QGroupBox>(centralwidget, "gbox_xd", QRect(20, 30, 251, 221));
    QFont grade_font;
    grade_font.setFamily(QStringLiteral("微软雅黑 Semibold"));
    grade_font.setBold(true);
    grade_font.setWeight(75);
    gbox_xd->setFont(grade_font);

    gbox_xd_xx = create<QGroupBox>(gbox_xd, "gbox_xd_xx", QRect(21, 35, 209, 82));
    gbox_xd_xx->setFont(grade_font);
    gridLayout = new QGridLayout(gbox_xd_xx);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    radio_1 = create_grade_radio(gridLayout, "radio_1", grade_font, 0, 0);
    radio_2 = create_grade_radio(gridLayout, "radio_2", grade_font, 0, 1);
    radio_3 = create_grade_radio(gridLayout, "radio_3", grade_font, 0, 2);
    radio_4 = create_grade_radio(gridLayout, "radio_4", grade_font, 1, 0);
    radio_5 = create_grade_radio(gridLayout, "radio_5", grade_font, 1, 1);
    radio_6 = create_grade_radio(gridLayout, "radio_6", grade_font, 1, 2);

    gbox_xd_cz = create<QGroupBox>(gbox_xd, "gbox_xd_cz", QRect(21, 135, 209, 56));
    gbox_xd_cz->setFont(grade_font);
    gridLayout_2 = new QGridLayout(gbox_xd_cz);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    radio_7 = create_grade_radio(gridLayout_2, "radio_7", grade_font, 0, 0);
    radio_8 = create_grade_radio(gridLayout_2, "radio_8", grade_font, 0, 1);
    radio_9 = create_grade_radio(gridLayout_2, "radio_9", grade_font, 0, 2);

    // One exclusive group spans both boxes, so picking radio_8 clears radio_2. Without it, radio
    // buttons exclude only siblings under the same parent, and each box could hold a choice of its
    // own.
    btn_group = new QButtonGroup();
    QRadioButton *const grades[] = {radio_1, radio_2, radio_3, radio_4, radio_5,
                                    radio_6, radio_7, radio_8, radio_9};
    // Ids run one below the number in the name: radio_1 is 0, radio_9 is 8.
    for (int id = 0; id < 9; ++id)
        btn_group->addButton(grades[id], id);

    gbox_other = create<QGroupBox>(centralwidget, "gbox_other", QRect(20, 280, 371, 91));
    lb_save = create<QLabel>(gbox_other, "lb_save", QRect(16, 23, 60, 16));
    btn_save = create<QPushButton>(gbox_other, "btn_save", QRect(280, 23, 75, 23));
    le_save = create<QLineEdit>(gbox_other, "le_save", QRect(82, 24, 191, 20));
    le_save->setMinimumSize(QSize(100, 0));
    le_save->setPlaceholderText(translated("默认D盘"));
    le_idm = create<QLineEdit>(gbox_other, "le_idm", QRect(82, 55, 191, 20));
    le_idm->setMinimumSize(QSize(100, 0));
    le_idm->setPlaceholderText(translated("IDM 地址"));
    btn_idm = create<QPushButton>(gbox_other, "btn_idm", QRect(280, 54, 75, 23));
    lb_idm = create<QLabel>(gbox_other, "lb_idm", QRect(16, 54, 60, 16));

    btn_down = create<QPushButton>(centralwidget, "btn_down", QRect(440, 310, 71, 31));

    gbox_qk = create<QGroupBox>(centralwidget, "gbox_qk", QRect(20, 390, 531, 211));
    horizontalLayout_4 = new QHBoxLayout(gbox_qk);
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    textEdit = create<QTextEdit>(gbox_qk, "textEdit");
    horizontalLayout_4->addWidget(textEdit);

    groupBox = create<QGroupBox>(centralwidget, "groupBox", QRect(300, 30, 251, 221));
    // The boxes stand in columns at x 31, 103 and 174, with rows 32 pixels apart from y 41. Tab
    // order follows creation order, so moving these lines changes the keyboard's path.
    cb_ms = create<QCheckBox>(groupBox, "cb_ms", QRect(174, 169, 47, 16));
    cb_ty = create<QCheckBox>(groupBox, "cb_ty", QRect(103, 169, 47, 16));
    cb_yy = create<QCheckBox>(groupBox, "cb_yy", QRect(31, 169, 47, 16));
    cb_hx = create<QCheckBox>(groupBox, "cb_hx", QRect(103, 105, 47, 16));
    cb_ls = create<QCheckBox>(groupBox, "cb_ls", QRect(31, 137, 47, 16));
    cb_dl = create<QCheckBox>(groupBox, "cb_dl", QRect(103, 137, 47, 16));
    cb_sw = create<QCheckBox>(groupBox, "cb_sw", QRect(174, 137, 47, 16));
    cb_wl = create<QCheckBox>(groupBox, "cb_wl", QRect(31, 105, 47, 16));
    cb_yw = create<QCheckBox>(groupBox, "cb_yw", QRect(31, 41, 47, 16));
    cb_sx = create<QCheckBox>(groupBox, "cb_sx", QRect(103, 41, 47, 16));
    cb_en = create<QCheckBox>(groupBox, "cb_en", QRect(174, 41, 47, 16));
    cb_df = create<QCheckBox>(groupBox, "cb_df", QRect(31, 73, 47, 16));
    cb_kx = create<QCheckBox>(groupBox, "cb_kx", QRect(103, 73, 47, 16));
    cb_xx = create<QCheckBox>(groupBox, "cb_xx", QRect(174, 73, 47, 16));

    // The id of each box is its subject id, which the grade rules look boxes up by.
    cb_group = new QButtonGroup();
    // A button group is exclusive by default, which would allow just one subject at a time.
    cb_group->setExclusive(false);
    // The position here gives the id, whatever the place on screen: cb_yw is 0, cb_ty 5, cb_hx 13.
    // Inserting a box in the middle shifts the ids after it; the loop bound below has to match the
    // array's length.
    QCheckBox *const subjects[] = {cb_yw, cb_sx, cb_en, cb_df, cb_kx, cb_ty, cb_yy,
                                   cb_ms, cb_xx, cb_ls, cb_dl, cb_sw, cb_wl, cb_hx};
    for (int id = 0; id < 14; ++id)
        cb_group->addButton(subjects[id], id);
    select_group = new QButtonGroup();
    select_group->setExclusive(false);

    main_window->setCentralWidget(centralwidget);

    menubar = create<QMenuBar>(main_window, "menubar", QRect(0, 0, 574, 23));
    main_window->setMenuBar(menubar);

    statusbar = create<QStatusBar>(main_window, "statusbar");
    main_window->setStatusBar(statusbar);

    // A plain child at fixed coordinates, not one of the status bar's own items; it
    // reaches above the bar's top edge so that its text sits in the bar's upper part.
    label = new QLabel(statusbar);
    // A label centres its text vertically by default, so 60 pixels from -20 put it about 10 pixels
    // below the bar's top. The bar clips the rest: at a width of 574, 94 pixels of the label show.
    label->setGeometry(QRect(480, -20, 611, 60));
    label->setOpenExternalLinks(true);
    const QString site_index = site_addresses::site_index(settings.course_site_base);
    // Escaping keeps a quote or ampersand in the address from breaking the href attribute.
    // retranslateUi() does not touch this text, nor the two placeholders.
    label->setText(
        QStringLiteral("<a href=\"%1\">Quorlen云课堂</a>").arg(site_index.toHtmlEscaped()));

    retranslateUi(main_window);

    // Connects slots of the window named like on_btn_down_clicked to the child of that name. The
    // button groups have no parent, so this does not find them.
    QMetaObject::connectSlotsByName(main_window);
}

// Sets texts only, so running it again after a language change leaves ticks and typed input alone.
void Ui_MainWindow::retranslateUi(QMainWindow *main_window)
{
    main_window->setWindowTitle(translated("Quorlen云课堂视频爬取工具"));
    gbox_xd->setTitle(translated("学段"));
    gbox_xd_xx->setTitle(translated("小学"));
    radio_1->setText(translated("一年级"));
    radio_2->setText(translated("二年级"));
    radio_3->setText(translated("三年级"));
    radio_4->setText(translated("四年级"));
    radio_5->setText(translated("五年级"));
    radio_6->setText(translated("六年级"));
    gbox_xd_cz->setTitle(translated("初中"));
    radio_7->setText(translated("七年级"));
    radio_8->setText(translated("八年级"));
    radio_9->setText(translated("九年级"));
    gbox_other->setTitle(translated("其他选项"));
    lb_save->setText(translated("保存地址："));
    btn_save->setText(translated("浏览"));
    btn_idm->setText(translated("浏览"));
    lb_idm->setText(translated("IDM地址："));
    btn_down->setText(translated("开始爬取"));
    gbox_qk->setTitle(translated("已爬课程"));
    groupBox->setTitle(translated("学科"));
    cb_ms->setText(translated("美术"));
    cb_ty->setText(translated("体育"));
    cb_yy->setText(translated("音乐"));
    cb_hx->setText(translated("化学"));
    cb_ls->setText(translated("历史"));
    cb_dl->setText(translated("地理"));
    cb_sw->setText(translated("生物"));
    cb_wl->setText(translated("物理"));
    cb_yw->setText(translated("语文"));
    cb_sx->setText(translated("数学"));
    cb_en->setText(translated("英语"));
    cb_df->setText(translated("道法"));
    cb_kx->setText(translated("科学"));
    cb_xx->setText(translated("信息"));
}
