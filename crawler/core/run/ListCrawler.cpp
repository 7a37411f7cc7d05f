#include "ListCrawler.h"

#include "CourseLink.h"
#include "PageFetcher.h"
#include "ReadAhead.h"
#include "RunHost.h"
#include "RunOptions.h"
#include "SiteAddresses.h"

#include <optional>
#include <variant>
#include <vector>

namespace {

// More list pages than any subject has: a count above it would mean hours of fetching
// pages that do not exist, each with its own message.
constexpr int believable_page_count = 1000;

QString fetch_failure_text(const FetchError &error)
{
    return QStringLiteral("无法读取页面：%1\n原因：%2").arg(error.url(), error.reason());
}

// A course link as the page has it; one without a title, an href or an id in it names no
// course.
struct CourseLinkText {
    std::optional<QString> title;
    std::optional<QString> href;
};

// What a list page holds for the crawl, read off the window's thread.
struct ListPageFound {
    std::vector<CourseLinkText> links;
    // The first page's data-maxpages, where it has one.
    std::optional<QString> page_count_text;
    // What the server answered, where it gave an error status; empty otherwise.
    QString error_answer;
};

} // namespace

struct ListCrawler::ListPage : std::variant<FetchError, ListPageFound> {
    using variant::variant;
};

ListCrawler::ListPage ListCrawler::read_list_page(PageReading &&page,
                                                  const std::optional<ErrorPage> &error_page,
                                                  bool first_page)
{
    if (auto *error = std::get_if<FetchError>(&page))
        return std::move(*error);
    const auto &document = std::get<HtmlDocument>(page);
    ListPageFound found;
    if (error_page)
        found.error_answer = error_page->text();
    for (const HtmlElement &link :
         document.find_all("a", ElementCondition::attribute_equals("class", "j-hrf wrap"))) {
        CourseLinkText text;
        if (link.has_attribute("title"))
            text.title = link.attribute("title");
        if (link.has_attribute("href"))
            text.href = link.attribute("href");
        found.links.push_back(text);
    }
    if (first_page) {
        if (const auto element =
                document.find_first("div", ElementCondition::attribute_present("data-maxpages")))
            found.page_count_text = element->attribute("data-maxpages");
    }
    return found;
}

struct ListCrawler::Crawl {
    CourseDictionary *dict_course = nullptr;
    ListReading reading;
    std::function<void(ListReading)> then;
    // The further pages, once the first has told how many there are.
    std::shared_ptr<ReadAhead<ListPage>> further;
};

struct ListCrawler::PageLinks {
    QString url;
    std::vector<CourseLinkText> links;
    // The first page's data-maxpages, where it has one.
    std::optional<QString> page_count_text;
    std::function<void()> done;
};

ListCrawler::ListCrawler(PageFetcher &pages, const RunOptions &options, RunHost &host)
    : pages_(pages), options_(options), host_(host), steps_(host)
{
}

ListCrawler::~ListCrawler()
{
    drop_crawl();
}

void ListCrawler::drop_crawl()
{
    // The pages in flight go with the crawl; the page waited for holds the crawl itself.
    if (crawl_)
        crawl_->further.reset();
    crawl_.reset();
}

ListReading ListCrawler::abandon()
{
    steps_.cancel();
    ListReading reading = crawl_ ? crawl_->reading : ListReading{};
    reading.interrupted = true;
    drop_crawl();
    return reading;
}

void ListCrawler::get_video_url(CourseDictionary &dict_course, const QString &url, int p,
                                const std::function<void(ListReading)> &then)
{
    auto crawl = std::make_shared<Crawl>();
    crawl->dict_course = &dict_course;
    crawl->then = then;
    crawl_ = crawl;
    if (p == 1)
        host_.show_progress({RunProgress::Kind::Place, QStringLiteral("读取课程列表第1页")});
    const std::function<void()> done = [this, crawl] { end_crawl(crawl); };
    const bool first_page = p == 1;
    pages_.get_html<ListPage>(
        url, true,
        [first_page](PageReading &&page, const std::optional<ErrorPage> &error_page) {
            return read_list_page(std::move(page), error_page, first_page);
        },
        [=](ListPage page) { take_page(crawl, url, std::move(page), done); });
}

void ListCrawler::end_crawl(const std::shared_ptr<Crawl> &crawl)
{
    // The pages in flight go with it.
    crawl->further.reset();
    crawl_.reset();
    crawl->then(crawl->reading);
}

void ListCrawler::take_page(const std::shared_ptr<Crawl> &crawl, const QString &url, ListPage page,
                            const std::function<void()> &done)
{
    if (const auto *error = std::get_if<FetchError>(&page)) {
        // A site gone ends the run, which says so once: the list goes no further.
        if (error->failure() == FetchFailure::NoAnswer) {
            crawl->reading.site_gone = true;
            end_crawl(crawl);
            return;
        }
        // A list page that cannot be read costs its own courses only: the first page's loss
        // leaves no page count, a further page's the other pages to read.
        ++crawl->reading.pages_unread;
        host_.inform(fetch_failure_text(*error), steps_.then<>(done));
        return;
    }
    ++crawl->reading.pages_read;
    auto &found = std::get<ListPageFound>(page);
    if (found.links.empty()) {
        host_.inform(found.error_answer.isEmpty() ? QStringLiteral("抱歉没找到课程链接。")
                                                  : found.error_answer,
                     steps_.then<>(done));
        return;
    }
    auto read = std::make_shared<PageLinks>();
    read->url = url;
    read->links = std::move(found.links);
    read->page_count_text = std::move(found.page_count_text);
    read->done = done;
    take_link(crawl, read, 0);
}

// An event point before each link; the links are taken in the page's order. No further page
// is fetched while the user may act there: a run the user starts at an event point runs
// before this one goes on, and must not meet its fetches.
void ListCrawler::take_link(const std::shared_ptr<Crawl> &crawl,
                            const std::shared_ptr<PageLinks> &read, std::size_t i)
{
    if (i < read->links.size()) {
        if (crawl->further)
            crawl->further->hold();
        steps_.at_event_point([=] {
            if (crawl->further)
                crawl->further->release();
            const CourseLinkText &link = read->links[i];
            if (link.title && link.href) {
                if (const auto course_id = course_link::course_id(*link.href))
                    crawl->dict_course->insert(*course_id, course_link::clean_title(*link.title));
            }
            take_link(crawl, read, i + 1);
        });
        return;
    }
    if (!read->page_count_text) {
        read->done();
        return;
    }
    // A page count that is no whole number leaves the subject at its first page.
    const int page_count = course_link::page_count(*read->page_count_text).value_or(1);
    if (page_count > believable_page_count) {
        host_.inform(QStringLiteral("课程列表的页数不可信：%1，只读取了第1页。").arg(page_count),
                     steps_.then<>(read->done));
        return;
    }
    read_further_pages(crawl, read->url, page_count, read->done);
}

// The further pages are taken from the last down to the second. The order of the courses
// follows from it (page 1, then N, N-1, ..., 2), and so the order of the hand-offs, the
// console lines and the record lines, which a user compares with earlier runs; so does the
// title a course listed twice keeps (the one read last, in the place where it was first met),
// which names its video file: a later run must give the same name, or the download manager
// would save the same lesson twice. They are fetched in that order too, ahead of their turn.
void ListCrawler::read_further_pages(const std::shared_ptr<Crawl> &crawl, const QString &url,
                                     int page_count, const std::function<void()> &done)
{
    if (page_count < 2) {
        done();
        return;
    }
    crawl->further = ReadAhead<ListPage>::start(
        page_count - 1, options_.list_pages_ahead,
        [this, url, page_count](int place, const std::function<void()> &fetched,
                                const std::function<void(ListPage)> &read) {
            pages_.get_html<ListPage>(
                site_addresses::further_list_page(url, page_count - place), true,
                [](PageReading &&page, const std::optional<ErrorPage> &error_page) {
                    return read_list_page(std::move(page), error_page, false);
                },
                steps_.then<ListPage>(read), steps_.then<>(fetched));
        });
    take_further_page(crawl, page_count, page_count, done);
}

void ListCrawler::take_further_page(const std::shared_ptr<Crawl> &crawl, int page_count, int n,
                                    const std::function<void()> &done)
{
    if (n < 2) {
        crawl->further.reset();
        done();
        return;
    }
    host_.show_progress({RunProgress::Kind::Place,
                         QStringLiteral("读取课程列表第%1页（共%2页）").arg(n).arg(page_count)});
    crawl->further->take_next([=](ListPage page) {
        take_page(crawl, QString(), std::move(page),
                  [=] { take_further_page(crawl, page_count, n - 1, done); });
    });
}
