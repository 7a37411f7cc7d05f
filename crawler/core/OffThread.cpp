#include "OffThread.h"

#include <QObject>

// The context's child that a link posts to; going, it breaks the link.
class ResultReceiver : public QObject {
public:
    ResultReceiver(QObject *context, std::shared_ptr<ResultLink> link,
                   std::function<void()> deliver)
        : QObject(context), link_(std::move(link)), deliver_(std::move(deliver))
    {
    }
    ~ResultReceiver() override
    {
        const std::lock_guard<std::mutex> lock(link_->mutex_);
        link_->receiver_ = nullptr;
    }

    void deliver()
    {
        const std::function<void()> deliver = std::move(deliver_);
        // Deleted from the event loop afterwards, whatever deliver does to the context.
        deleteLater();
        deliver();
    }

private:
    std::shared_ptr<ResultLink> link_;
    std::function<void()> deliver_;
};

std::shared_ptr<ResultLink> ResultLink::to(QObject *context, std::function<void()> deliver)
{
    auto link = std::make_shared<ResultLink>();
    link->receiver_ = new ResultReceiver(context, link, std::move(deliver));
    return link;
}

void ResultLink::post()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // An event posted to an object that is deleted before it is delivered is dropped.
    if (receiver_) {
        ResultReceiver *receiver = receiver_;
        QMetaObject::invokeMethod(
            receiver, [receiver] { receiver->deliver(); }, Qt::QueuedConnection);
    }
}
