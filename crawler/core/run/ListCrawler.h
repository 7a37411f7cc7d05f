#pragma once

#include "CourseDictionary.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class PageFetcher;
class RunHost;

// How reading a subject's course list ended.
struct ListReading {
    // The list pages read, and those that could not be (a fetch failed, a page was refused).
    int pages_read = 0;
    int pages_unread = 0;
    // The user closed the window while the list was read: the run ends.
    bool interrupted = false;
};

// Reads a subject's course list, every page of it, with an event point before each course
// link.
class ListCrawler {
public:
    ListCrawler(PageFetcher &pages, RunHost &host);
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
    struct PageLinks;
    void read_page(const std::shared_ptr<Crawl> &crawl, const QString &url, int p,
                   const std::function<void()> &done);
    void take_link(const std::shared_ptr<Crawl> &crawl, const std::shared_ptr<PageLinks> &read,
                   std::size_t i);
    void read_further_pages(const std::shared_ptr<Crawl> &crawl, const QString &url, int page_count,
                            int n, const std::function<void()> &done);

    PageFetcher &pages_;
    RunHost &host_;
    std::unique_ptr<QObject> context_;
    std::shared_ptr<Crawl> crawl_;
};
