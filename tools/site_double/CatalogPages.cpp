/*
 * Writes the HTML pages and the video information as UTF-8 bytes, from values handed in, keeping
 * no state. Each HTML page is put together in the same order: page_head opens the document, the
 * function adds its own block, and page_foot closes it. List, course and play pages form a chain
 * that a client can follow: a list item links to the course page, that page links to the play
 * page, and the play page's script holds the id for the video information. The addresses are
 * spelled out here and have to agree with the prefixes in Catalog.cpp.
 */
#include "CatalogPages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace site_double::catalog_pages {

namespace {

// Encodes angle brackets, ampersands and double quotes, so the result fits both element text and
// double-quoted attributes. Apply it exactly once: a second pass would encode the ampersands of
// the first and show them to the reader.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Takes the title unescaped and escapes it here, so callers pass the raw text. The body element is
// left open for the caller's content and page_foot.
QString page_head(const QString &title)
{
    return QStringLiteral(
               "<!DOCTYPE html>\n"
               "<html lang=\"zh-CN\">\n"
               "<head>\n"
               "<meta charset=\"utf-8\">\n"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
               "<title>")
        + escaped(title)
        + QStringLiteral(" - Quorlen云课堂</title>\n"
                         "<link rel=\"stylesheet\" href=\"/Content/css/common.css?v=20200302\">\n"
                         "<script src=\"/Scripts/jquery-1.10.2.min.js\"></script>\n"
                         "</head>\n"
                         "<body>\n"
                         "<div class=\"header\">\n"
                         "  <div class=\"wrap\">\n"
                         "    <a class=\"logo\" href=\"/Course/Index\"><img "
                         "src=\"/Content/images/logo.png\" alt=\"Quorlen云课堂\"></a>\n"
                         "    <ul class=\"nav\">\n"
                         "      <li class=\"cur\"><a href=\"/Course/Index\">首页</a></li>\n"
                         "      <li><a href=\"/?OrderBy=new\">课程</a></li>\n"
                         "      <li><a href=\"/Home/Help\">帮助</a></li>\n"
                         "    </ul>\n"
                         "    <div class=\"login-box\"><a class=\"btn-login\" "
                         "href=\"/Account/Login\">登录</a></div>\n"
                         "  </div>\n"
                         "</div>\n");
}

// Closes the body and the document that page_head opened, so it goes last, after the caller has
// closed its own blocks.
QString page_foot()
{
    return QStringLiteral(
        "<div class=\"footer\">\n"
        "  <p>Quorlen云课堂 &copy; 2020 <a href=\"/Home/About\">关于我们</a> | <a "
        "href=\"/Home/Contact\">联系我们</a></p>\n"
        "</div>\n"
        "<script>\n"
        "$(function () { $('.nav li').hover(function () { $(this).toggleClass('on'); }); });\n"
        "</script>\n"
        "</body>\n"
        "</html>\n");
}

QString description_paragraph(const Course &course)
{
    // A course without a description gets no paragraph in its list item, whereas course_page puts
    // a standard sentence in its place.
    if (course.description.isEmpty())
        return {};
    return QStringLiteral("      <p class=\"desc\">") + escaped(course.description)
        + QStringLiteral("</p>\n");
}

// The title appears three times, as the link's title, the image's alternative text and the visible
// name, so a reader may take it from any of them. The link is the course page's address: id "12"
// gives "/Course/CourseDirectory/12".
QString course_item(const Course &course)
{
    const QString title = escaped(course.title);
    const QString href = escaped(QStringLiteral("/Course/CourseDirectory/") + course.id);
    return QStringLiteral("    <li class=\"course-item\">\n"
                          "      <a class=\"j-hrf wrap\" title=\"")
        + title + QStringLiteral("\" href=\"") + href
        + QStringLiteral(
               "\" target=\"_blank\">\n"
               "        <div class=\"cover\"><img src=\"/Content/images/cover-default.jpg\" alt=\"")
        + title
        + QStringLiteral("\"><span class=\"play-icon\"></span></div>\n"
                         "        <p class=\"name\">")
        + title
        + QStringLiteral("</p>\n"
                         "      </a>\n"
                         "      <div class=\"info\"><span class=\"teacher\">主讲教师</span><span "
                         "class=\"views\"><i class=\"icon-eye\"></i>1024</span></div>\n")
        + description_paragraph(course) + QStringLiteral("    </li>\n");
}

QString pager(const QString &first_page_target, int page_index,
              const std::optional<QString> &pager_value)
{
    // No value leaves out the whole pager; an empty text still gives a pager, with an empty
    // data-maxpages.
    if (!pager_value)
        return {};
    // The target comes with plain ampersands, as the client requested it, and is escaped here; the
    // constant is already encoded, so it is joined on afterwards.
    const QString page_link = escaped(first_page_target) + QStringLiteral("&amp;pageIndex=");
    // The value is written as it was given, number or not. The previous link stops at page 1, but
    // the next link has no upper limit: page 3 of 3 links to page 4, which the catalog answers
    // with an empty list.
    return QStringLiteral("  <div class=\"pager\" data-maxpages=\"") + escaped(*pager_value)
        + QStringLiteral("\">\n"
                         "    <a class=\"prev\" href=\"")
        + page_link + QString::number(qMax(1, page_index - 1))
        + QStringLiteral("\">上一页</a>\n"
                         "    <span class=\"cur\">")
        + QString::number(page_index)
        + QStringLiteral("</span>\n"
                         "    <a class=\"next\" href=\"")
        + page_link + QString::number(page_index + 1)
        + QStringLiteral("\">下一页</a>\n"
                         "  </div>\n");
}

} // namespace

// Shows the index, courses and pager value as they are passed, without checking them against each
// other, so a test can have a pager that disagrees with the pages.
QByteArray list_page(const QString &first_page_target, int page_index,
                     const QVector<Course> &courses, const std::optional<QString> &pager_value)
{
    QString html = page_head(QStringLiteral("课程列表"));
    html += QStringLiteral("<div class=\"main wrap\">\n"
                           "  <div class=\"filter\">\n"
                           "    <span class=\"label\">排序：</span>\n"
                           "    <a class=\"cur\" href=\"/?OrderBy=new\">最新</a>\n"
                           "    <a href=\"/?OrderBy=hot\">最热</a>\n"
                           "  </div>\n"
                           "  <ul class=\"course-list clearfix\">\n");
    for (const Course &course : courses)
        html += course_item(course);
    // This item has neither the course-item class nor a link, so it cannot be taken for a course.
    if (courses.isEmpty())
        html += QStringLiteral("    <li class=\"empty\">暂无课程</li>\n");
    html += QStringLiteral("  </ul>\n");
    // The pager comes after the list's end but inside the main block, which is closed next.
    html += pager(first_page_target, page_index, pager_value);
    html += QStringLiteral("</div>\n");
    html += page_foot();
    // The encoding has to match the charset that page_head declares and that CannedAnswer::html
    // sends by default.
    return html.toUtf8();
}

// Offers two links, told apart by their ids: loginplay goes to the login address, and unloginplay
// goes straight to this course's play page.
QByteArray course_page(const Course &course)
{
    // The escaped title is for the markup below; page_head gets the raw one because it escapes for
    // itself.
    const QString title = escaped(course.title);
    QString html = page_head(course.title);
    html += QStringLiteral("<div class=\"main wrap\">\n"
                           "  <div class=\"crumbs\"><a href=\"/Course/Index\">首页</a> &gt; <span>")
        + title
        + QStringLiteral(
                "</span></div>\n"
                "  <div class=\"course-head clearfix\">\n"
                "    <div class=\"cover\"><img src=\"/Content/images/cover-default.jpg\" alt=\"")
        + title
        + QStringLiteral("\"></div>\n"
                         "    <div class=\"detail\">\n"
                         "      <h2 class=\"title\">")
        + title
        + QStringLiteral("</h2>\n"
                         "      <p class=\"desc\">")
        + (course.description.isEmpty() ? QStringLiteral("本课程为录播课程，登录后可记录学习进度。")
                                        : escaped(course.description))
        + QStringLiteral("</p>\n"
                         "      <a id=\"loginplay\" class=\"btn-play\" "
                         "href=\"/Account/Login?ReturnUrl=%2FCourse%2FPlay\">登录学习</a>\n"
                         "      <a id=\"unloginplay\" class=\"btn-play gray\" href=\"")
        + escaped(QStringLiteral("/Course/Play/") + course.id)
        + QStringLiteral("\">直接观看</a>\n"
                         "    </div>\n"
                         "  </div>\n"
                         "  <div class=\"directory\">\n"
                         "    <h3>课程目录</h3>\n"
                         "    <ul><li class=\"chapter\">第一节 ")
        + title
        + QStringLiteral("</li></ul>\n"
                         "  </div>\n"
                         "</div>\n");
    html += page_foot();
    return html.toUtf8();
}

// The video id is a separate argument because course.video_id may be empty; the catalog passes the
// id it has settled. The script holds two ids, courseid and videoid, and only videoid leads to the
// video information.
QByteArray play_page(const Course &course, const QString &video_id)
{
    QString html = page_head(course.title);
    html += QStringLiteral("<div class=\"player-wrap\">\n"
                           "  <div id=\"player\" class=\"player\"></div>\n"
                           "  <p class=\"player-tip\">正在加载视频……</p>\n"
                           "</div>\n"
                           "<script>\n"
                           "    var courseid = '")
        + course.id
        + QStringLiteral("';\n"
                         "    var isLogin = false;\n"
                         "</script>\n"
                         "<script src=\"/Scripts/player/player.min.js\"></script>\n"
                         "<script type=\"text/javascript\">\n"
                         "    var videoid = '")
        + video_id
        + QStringLiteral(
                "';\n"
                "    $(function () {\n"
                "        $.getJSON('/Home/GetVideo/' + videoid + '?callback=?', function (res) {\n"
                "            Player.init('#player', res.data);\n"
                "        });\n"
                "    });\n"
                "</script>\n");
    html += page_foot();
    return html.toUtf8();
}

// The two addresses sit at different depths: data.MediaServerInfo.DownloadURL, and
// data.VideoPlayFiles[0].VideoURL. The catalog passes its base address for the first and a path
// such as "/media/vid-12.mp4" for the second, so the full address is the two joined.
QByteArray video_information(const QString &download_url, const QString &video_url)
{
    const QJsonObject data{
        {QStringLiteral("MediaServerInfo"),
         QJsonObject{{QStringLiteral("DownloadURL"), download_url}}},
        {QStringLiteral("VideoPlayFiles"),
         QJsonArray{QJsonObject{{QStringLiteral("VideoURL"), video_url}}}},
    };
    const QJsonObject information{{QStringLiteral("data"), data}};
    // With the parentheses the bytes are not valid JSON as they stand; a reader has to take off
    // the first and last character before parsing.
    return '(' + QJsonDocument(information).toJson(QJsonDocument::Compact) + ')';
}

// The welcome page names no subject or course, so a client cannot reach a particular list from its
// links.
QByteArray index_page()
{
    QString html = page_head(QStringLiteral("首页"));
    html += QStringLiteral(
        "<div class=\"main wrap\">\n"
        "  <div class=\"banner\"><img src=\"/Content/images/banner.jpg\" alt=\"\"></div>\n"
        "  <p class=\"welcome\">欢迎来到Quorlen云课堂，请选择年级和学科开始学习。</p>\n"
        "</div>\n");
    html += page_foot();
    return html.toUtf8();
}

// Gives only the markup. The caller has to set status 404 itself, since CannedAnswer::html sends
// 200 by default.
QByteArray not_found_page()
{
    QString html = page_head(QStringLiteral("页面不存在"));
    html += QStringLiteral(
        "<div class=\"main wrap\">\n"
        "  <div class=\"error-404\"><h2>404</h2><p>抱歉，您访问的页面不存在。</p></div>\n"
        "</div>\n");
    html += page_foot();
    return html.toUtf8();
}

} // namespace site_double::catalog_pages
