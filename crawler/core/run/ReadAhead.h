#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The pages of a list, read ahead of their turn and taken in their order. At most `ahead`
// pages are in flight at once (being fetched, parsed, or read and waiting for their turn), so
// that memory holds a few pages however long the list is. The fetches go one after the other,
// each as soon as the one before has its answer, not its parse: they keep to one connection
// while the parses run side by side. While the pages are held, no fetch starts.
template <class Page>
class ReadAhead : public std::enable_shared_from_this<ReadAhead<Page>> {
public:
    // Starts reading the page at place (0 first) of the order: fetched runs once its fetch is
    // over, read with what was read of the page, both from the event loop.
    using Read = std::function<void(int place, std::function<void()> fetched,
                                    std::function<void(Page)> read)>;

    // Starts the first fetch of pages pages. With ahead 1, a page is fetched only once the one
    // before it is taken.
    static std::shared_ptr<ReadAhead> start(int pages, int ahead, Read read)
    {
        auto reader =
            std::shared_ptr<ReadAhead>(new ReadAhead(pages, std::max(ahead, 1), std::move(read)));
        reader->fill();
        return reader;
    }

    // then gets the next page of the order once it is read: at once when it already is.
    void take_next(std::function<void(Page)> then)
    {
        taker_ = std::move(then);
        hand_over();
    }

    // No fetch starts from hold() to release(); one under way goes on.
    void hold() { held_ = true; }
    void release()
    {
        held_ = false;
        fill();
    }

private:
    ReadAhead(int pages, int ahead, Read read)
        : pages_(pages), ahead_(ahead), read_(std::move(read))
    {
    }

    void fill()
    {
        while (!fetching_ && !held_ && next_read_ < pages_ && next_read_ - next_taken_ < ahead_) {
            const int place = next_read_++;
            fetching_ = true;
            in_flight_.emplace_back();
            const std::weak_ptr<ReadAhead> self = this->weak_from_this();
            read_(
                place,
                [self] {
                    if (const auto reader = self.lock()) {
                        reader->fetching_ = false;
                        reader->fill();
                    }
                },
                [self, place](Page page) {
                    if (const auto reader = self.lock())
                        reader->arrived(place, std::move(page));
                });
        }
    }

    void arrived(int place, Page page)
    {
        in_flight_[static_cast<std::size_t>(place - next_taken_)] = std::move(page);
        hand_over();
    }

    void hand_over()
    {
        if (!taker_ || in_flight_.empty() || !in_flight_.front())
            return;
        const std::function<void(Page)> then = std::exchange(taker_, {});
        Page page = std::move(*in_flight_.front());
        in_flight_.pop_front();
        ++next_taken_;
        fill();
        then(std::move(page));
    }

    const int pages_;
    const int ahead_;
    const Read read_;
    int next_read_ = 0;
    int next_taken_ = 0;
    bool fetching_ = false;
    bool held_ = false;
    // The pages from next_taken_ to next_read_, each once it is read.
    std::deque<std::optional<Page>> in_flight_;
    std::function<void(Page)> taker_;
};
