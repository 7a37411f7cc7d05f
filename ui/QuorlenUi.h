#pragma once

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTextEdit;
class QWidget;
struct SiteSettings;

// The main window's widgets, placed by fixed coordinates, with their texts and the three
// button groups. Holds no behaviour: the window connects everything itself.
class Ui_MainWindow {
public:
    // Has to be spelled out, because declaring the copy constructor below suppresses the implicit
    // default one.
    Ui_MainWindow() = default;
    // The button groups have no parent object, so the layout releases them itself.
    ~Ui_MainWindow();
    // A copy would hold the same button group pointers and release them a second time. Moving is
    // ruled out too, since no move operations are generated.
    Ui_MainWindow(const Ui_MainWindow &) = delete;
    Ui_MainWindow &operator=(const Ui_MainWindow &) = delete;

    // The status bar's link leads to the index of settings' course site.
    void setupUi(QMainWindow *main_window, const SiteSettings &settings);
    void retranslateUi(QMainWindow *main_window);

    QWidget *centralwidget = nullptr;

    QGroupBox *gbox_xd = nullptr;
    QGroupBox *gbox_xd_xx = nullptr;
    QGridLayout *gridLayout = nullptr;
    QRadioButton *radio_1 = nullptr;
    QRadioButton *radio_2 = nullptr;
    QRadioButton *radio_3 = nullptr;
    QRadioButton *radio_4 = nullptr;
    QRadioButton *radio_5 = nullptr;
    QRadioButton *radio_6 = nullptr;
    QGroupBox *gbox_xd_cz = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QRadioButton *radio_7 = nullptr;
    QRadioButton *radio_8 = nullptr;
    QRadioButton *radio_9 = nullptr;
    // Qt makes radio buttons exclusive only among siblings under one parent by default; a button
    // group can extend that across separate boxes.
    QButtonGroup *btn_group = nullptr;

    QGroupBox *gbox_other = nullptr;
    QLabel *lb_save = nullptr;
    QPushButton *btn_save = nullptr;
    QLineEdit *le_save = nullptr;
    QLineEdit *le_idm = nullptr;
    QPushButton *btn_idm = nullptr;
    QLabel *lb_idm = nullptr;

    QPushButton *btn_down = nullptr;

    QGroupBox *gbox_qk = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QTextEdit *textEdit = nullptr;

    QGroupBox *groupBox = nullptr;
    QCheckBox *cb_ms = nullptr;
    QCheckBox *cb_ty = nullptr;
    QCheckBox *cb_yy = nullptr;
    QCheckBox *cb_hx = nullptr;
    QCheckBox *cb_ls = nullptr;
    QCheckBox *cb_dl = nullptr;
    QCheckBox *cb_sw = nullptr;
    QCheckBox *cb_wl = nullptr;
    QCheckBox *cb_yw = nullptr;
    QCheckBox *cb_sx = nullptr;
    QCheckBox *cb_en = nullptr;
    QCheckBox *cb_df = nullptr;
    QCheckBox *cb_kx = nullptr;
    QCheckBox *cb_xx = nullptr;
    // Deleting a QButtonGroup leaves its buttons alive, and deleting a null one does nothing.
    QButtonGroup *cb_group = nullptr;
    QButtonGroup *select_group = nullptr;

    QMenuBar *menubar = nullptr;
    QStatusBar *statusbar = nullptr;
    QLabel *label = nullptr;
};
