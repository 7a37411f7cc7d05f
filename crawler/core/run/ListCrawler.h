#pragma once

#include "CourseDictionary.h"
#include "PageFetcher.h"
#include "StepChain.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class RunHost;
struct RunOptions;

// How reading a subject's course list ended.
struct ListReading {
    // The list pages read, and those that could not be (a fetch failed, a page was refused).
    int pages_read = 0;
    int pages_unread = 0;
    // The user closed the window while the list was read: the run ends.
    bool interrupted = false;
    // A page got no answer for as long as the run waits for one: the run ends.
    bool site_gone = false;
};

// Reads a subject's course list, every page of it, with an event point before each course
// link. The further pages are read ahead (options.list_pages_ahead of them), and taken in
// their order all the same.
class ListCrawler {
public:
    ListCrawler(PageFetcher &pages, const RunOptions &options, RunHost &host);
    ~ListCrawler();
    ListCrawler(const ListCrawler &) = delete;
    ListCrawler &operator=(const ListCrawler &) = delete;

    // Fills dict_course from the list page at url and, for the first page (p == 1), from
    // every further page, last page first (get_video_url); dict_course must outlive the
    // crawl. then gets how the reading went.
    void get_video_url(CourseDictionary &dict_course, const QString &url, int p,
                       const std::function<void(ListReading)> &then);

    // Ends the crawl under way at once; answers how far it got, marked interrupted.
    ListReading abandon();

private:
    struct Crawl;
    struct ListPage;
    struct PageLinks;
    // What the crawl takes from a list page, read off the window's thread.
    static ListPage read_list_page(PageReading &&page, const std::optional<ErrorPage> &error_page,
                                   bool first_page);
    void end_crawl(const std::shared_ptr<Crawl> &crawl);
    void take_page(const std::shared_ptr<Crawl> &crawl, const QString &url, ListPage page,
                   const std::function<void()> &done);
    void take_link(const std::shared_ptr<Crawl> &crawl, const std::shared_ptr<PageLinks> &read,
                   std::size_t i);
    void read_further_pages(const std::shared_ptr<Crawl> &crawl, const QString &url, int page_count,
                            const std::function<void()> &done);
    void take_further_page(const std::shared_ptr<Crawl> &crawl, int page_count, int n,
                           const std::function<void()> &done);
    void drop_crawl();

    PageFetcher &pages_;
    const RunOptions &options_;
    RunHost &host_;
    StepChain steps_;
    std::shared_ptr<Crawl> crawl_;
};
