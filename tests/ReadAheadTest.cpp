#include "ReadAhead.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The reads a ReadAhead starts, each fetched and read when the test says. A page's reading
// is its place times ten.
class ReadsAtWill {
public:
    ReadsAtWill(int pages, int ahead)
        : reader_(ReadAhead<int>::start(pages, ahead, [this](int place, auto fetched, auto read) {
              started(place, std::move(fetched), std::move(read));
          }))
    {
    }

    ReadAhead<int> &reader() { return *reader_; }
    void drop_reader() { reader_.reset(); }
    int started() const { return static_cast<int>(reads_.size()); }
    const std::vector<int> &taken() const { return taken_; }
    // The pages started and not yet taken.
    int in_flight() const { return started() - static_cast<int>(taken_.size()); }

    // Takes every page as soon as it is read, in the reader's order.
    void take_all()
    {
        reader_->take_next([this](int page) {
            taken_.push_back(page);
            take_all();
        });
    }
    void take_one()
    {
        reader_->take_next([this](int page) { taken_.push_back(page); });
    }

    bool fetch_under_way() const { return under_way_ >= 0; }
    void end_fetch()
    {
        Read &read = reads_[static_cast<std::size_t>(under_way_)];
        under_way_ = -1;
        read.fetch_over = true;
        read.fetched();
    }
    // The places whose fetch is over and whose reading has not come yet.
    std::vector<int> parsing() const
    {
        std::vector<int> places;
        for (const Read &read : reads_) {
            if (read.fetch_over && !read.read_over)
                places.push_back(read.place);
        }
        return places;
    }
    void end_read(int place)
    {
        Read &read = reads_[static_cast<std::size_t>(place)];
        read.read_over = true;
        read.read(place * 10);
    }

private:
    struct Read {
        int place;
        std::function<void()> fetched;
        std::function<void(int)> read;
        bool fetch_over = false;
        bool read_over = false;
    };

    void started(int place, std::function<void()> fetched, std::function<void(int)> read)
    {
        EXPECT_EQ(place, started()) << "each page once, in the order";
        EXPECT_FALSE(fetch_under_way()) << "page " << place << " fetched beside another";
        under_way_ = place;
        reads_.push_back({place, std::move(fetched), std::move(read)});
    }

    std::vector<Read> reads_;
    int under_way_ = -1;
    std::vector<int> taken_;
    std::shared_ptr<ReadAhead<int>> reader_;
};

std::vector<int> readings_in_order(int pages)
{
    std::vector<int> readings;
    readings.reserve(static_cast<std::size_t>(pages));
    for (int place = 0; place < pages; ++place)
        readings.push_back(place * 10);
    return readings;
}

struct ReadOrder {
    const char *name;
    int pages;
    int ahead;
    // Every fetch that can start ends before the next parse does; otherwise each parse ends
    // before the next fetch.
    bool fetches_first;
    // Which of the pages being parsed ends its parse next.
    std::function<int(const std::vector<int> &parsing)> next_read;
};

void PrintTo(const ReadOrder &order, std::ostream *out)
{
    *out << order.name;
}

class ReadAheadOrderTest : public ::testing::TestWithParam<ReadOrder> {};

// One fetch at a time, never more pages in flight than the window, and the pages taken in
// their order however their parses end.
TEST_P(ReadAheadOrderTest, TakesThePagesInTheirOrder)
{
    const ReadOrder &order = GetParam();
    ReadsAtWill reads(order.pages, order.ahead);
    reads.take_all();

    while (static_cast<int>(reads.taken().size()) < order.pages) {
        const std::vector<int> parsing = reads.parsing();
        if (reads.fetch_under_way() && (order.fetches_first || parsing.empty())) {
            reads.end_fetch();
            ASSERT_LE(reads.in_flight(), order.ahead);
            continue;
        }
        ASSERT_FALSE(parsing.empty()) << "nothing under way, and pages not taken";
        reads.end_read(order.next_read(parsing));
        ASSERT_LE(reads.in_flight(), order.ahead);
    }

    EXPECT_EQ(reads.taken(), readings_in_order(order.pages));
    EXPECT_EQ(reads.started(), order.pages);
}

const auto first = [](const std::vector<int> &parsing) { return parsing.front(); };
const auto last = [](const std::vector<int> &parsing) { return parsing.back(); };
const auto second = [](const std::vector<int> &parsing) {
    return parsing.size() > 1 ? parsing[1] : parsing[0];
};

const ReadOrder read_orders[] = {
    {"parses_ending_in_order", 7, 3, false, first},
    {"later_parses_ending_first", 7, 3, true, last},
    {"the_second_parse_ending_first", 9, 4, true, second},
    {"a_window_of_one", 5, 1, true, last},
    {"a_window_wider_than_the_list", 4, 8, true, last},
    {"one_page", 1, 4, true, last},
};

INSTANTIATE_TEST_SUITE_P(Orders, ReadAheadOrderTest, ::testing::ValuesIn(read_orders),
                         [](const auto &info) { return std::string(info.param.name); });

// However long the list, no more pages than the window wait for a taker that does not
// take them; each page taken lets one more be fetched.
TEST(ReadAheadTest, HoldsNoMoreThanTheWindowForASlowTaker)
{
    ReadsAtWill reads(10, 3);
    const auto settle = [&reads] {
        while (reads.fetch_under_way() || !reads.parsing().empty()) {
            if (reads.fetch_under_way())
                reads.end_fetch();
            else
                reads.end_read(reads.parsing().front());
        }
    };

    settle();
    EXPECT_EQ(reads.started(), 3);
    reads.take_one();
    settle();
    EXPECT_EQ(reads.taken(), std::vector<int>{0});
    EXPECT_EQ(reads.started(), 4);
}

// While held, the fetch under way ends and its page can be taken, but the next fetch waits
// for the release.
TEST(ReadAheadTest, StartsNoFetchWhileHeld)
{
    ReadsAtWill reads(4, 3);
    reads.take_one();

    reads.reader().hold();
    reads.end_fetch();
    reads.end_read(0);
    EXPECT_EQ(reads.taken(), std::vector<int>{0});
    EXPECT_EQ(reads.started(), 1);

    reads.reader().release();
    EXPECT_EQ(reads.started(), 2);
}

// A reader that is gone (the crawl was closed) starts nothing and hands nothing over when
// the fetch and the parse it left come back.
TEST(ReadAheadTest, ReaderGoneStartsAndHandsOverNothing)
{
    ReadsAtWill reads(4, 3);
    reads.end_fetch();
    reads.take_one();
    ASSERT_TRUE(reads.fetch_under_way());

    reads.drop_reader();
    reads.end_fetch();
    reads.end_read(0);
    reads.end_read(1);

    EXPECT_EQ(reads.started(), 2);
    EXPECT_TRUE(reads.taken().empty());
}

} // namespace
