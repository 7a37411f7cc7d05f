#include "OffThread.h"

#include <QObject>

// The context's child that a link posts to; going, it breaks the link.
class ResultReceiver : public QObject {
public:
    ResultReceiver(QObject *context, std::shared_ptr<ResultLink> link)
        : QObject(context), link_(std::move(link))
    {
    }
    ~ResultReceiver() override
    {
        const std::lock_guard<std::mutex> lock(link_->mutex_);
        link_->receiver_ = nullptr;
    }

private:
    std::shared_ptr<ResultLink> link_;
};

std::shared_ptr<ResultLink> ResultLink::to(QObject *context)
{
    auto link = std::make_shared<ResultLink>();
    link->receiver_ = new ResultReceiver(context, link);
    return link;
}

void ResultLink::post(std::function<void()> deliver)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // An event posted to an object that is deleted before it is delivered is dropped.
    if (receiver_) {
        QObject *receiver = receiver_;
        QMetaObject::invokeMethod(
            receiver,
            [receiver, deliver = std::move(deliver)] {
                receiver->deleteLater();
                deliver();
            },
            Qt::QueuedConnection);
    }
}
