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

private:
    void answer_active_modal();

    BoxAnswer answer_box_;
    DialogAnswer answer_dialog_;
    QVector<ShownBox> boxes_;
    int dialogs_answered_ = 0;
    QTimer poll_;
};
