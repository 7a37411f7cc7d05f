#pragma once

#include <QFileDialog>
#include <QMap>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include <functional>

// A message box as the user saw it.
struct ShownBox {
    QString title;
    QString text;
    QPointer<QWidget> parent;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // What each of those buttons reads.
    QMap<QMessageBox::StandardButton, QString> button_texts;
    // The box was answered from an event loop nested in the one it was shown from: its own
    // (exec()), or a wait of the program's. The program waited for the user's answer instead
    // of going on from its loop.
    bool in_nested_loop = false;
};

// Answers the modal boxes and file dialogs that open while it lives, the way a user
// would: each box is recorded and answered by the given function (by default OK, or
// the box's first button); each file dialog is handed to its function, which accepts or
// rejects it (by default it is cancelled).
class ModalAnswerer : public QObject {
    Q_OBJECT
public:
    using BoxAnswer = std::function<QMessageBox::StandardButton(const ShownBox &)>;
    using DialogAnswer = std::function<void(QFileDialog &)>;

    explicit ModalAnswerer(BoxAnswer answer_box = {}, DialogAnswer answer_dialog = {});

    void set_box_answer(BoxAnswer answer_box) { answer_box_ = std::move(answer_box); }
    void set_dialog_answer(DialogAnswer answer_dialog)
    {
        answer_dialog_ = std::move(answer_dialog);
    }

    const QVector<ShownBox> &boxes() const { return boxes_; }
    QStringList box_texts() const;
    int dialogs_answered() const { return dialogs_answered_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void answer_active_modal();

    BoxAnswer answer_box_;
    DialogAnswer answer_dialog_;
    QVector<ShownBox> boxes_;
    int dialogs_answered_ = 0;
    // The loop level each box was shown at.
    QMap<QObject *, int> shown_at_level_;
    QTimer poll_;
};
