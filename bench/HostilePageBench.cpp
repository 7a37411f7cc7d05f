// Pages shaped to make the HTML parser slow, from 256 KiB up to the fetcher's 64 MiB cap,
// each read the way the fetcher reads a page (read_html_page): refused over the size cap,
// else decoded and parsed within the parser's limits. Every one must be read or refused
// within 2 s. Besides the classic shapes, those that stay legal under the depth limit and
// grow only with the size: nesting just under the limit, then endless unmatched end tags,
// formatting elements re-opened in every block there, elements with attributes just under
// the limit, and tables at that depth.
#include "HtmlPageReader.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Shape {
    const char *name;
    // Builds a page of about the given size.
    std::function<QByteArray(int)> page;
};

QByteArray filled(const QByteArray &head, const QByteArray &piece, int size)
{
    QByteArray page = head;
    page.reserve(size + piece.size());
    while (page.size() < size)
        page += piece;
    return page;
}

QByteArray numbered(const char *before, const char *after, int size, const QByteArray &head = {})
{
    QByteArray page = head;
    page.reserve(size + 32);
    for (int i = 0; page.size() < size; ++i)
        page += before + QByteArray::number(i) + after;
    return page;
}

// before0after before1after ... for count numbers.
QByteArray counted(const char *before, const char *after, int count)
{
    QByteArray pieces;
    for (int i = 0; i < count; ++i)
        pieces += before + QByteArray::number(i) + after;
    return pieces;
}

QByteArray repeat(const char *piece, int times)
{
    return QByteArray(piece).repeated(times);
}

const std::vector<Shape> &shapes()
{
    static const std::vector<Shape> all = {
        {"plain text", [](int size) { return filled({}, "hello world ", size); }},
        {"<br>", [](int size) { return filled({}, "<br>", size); }},
        {"<p>", [](int size) { return filled({}, "<p>", size); }},
        {"<li>", [](int size) { return filled({}, "<li>", size); }},
        {"<div></span>", [](int size) { return filled({}, "<div></span>", size); }},
        {"<b>", [](int size) { return filled({}, "<b>", size); }},
        {"<b id=N>", [](int size) { return numbered("<b id=", ">", size); }},
        {"<a>", [](int size) { return filled({}, "<a>", size); }},
        {"<font>", [](int size) { return filled({}, "<font>", size); }},
        {"<x-icon/>", [](int size) { return filled({}, "<x-icon/>", size); }},
        {"<b><i></b></i>", [](int size) { return filled({}, "<b><i></b></i>", size); }},
        {"<b><div></b>x", [](int size) { return filled({}, "<b><div></b>x", size); }},
        {"<table> x<b>", [](int size) { return filled("<table>", "x<b>", size); }},
        {"<table> <div>x", [](int size) { return filled("<table>", "<div>x", size); }},
        {"<table> <td>", [](int size) { return filled("<table>", "<td>", size); }},
        {"<table><tr><td>", [](int size) { return filled({}, "<table><tr><td>", size); }},
        {"<select> <option>", [](int size) { return filled("<select>", "<option>", size); }},
        {"<svg>", [](int size) { return filled({}, "<svg>", size); }},
        {"<template>", [](int size) { return filled({}, "<template>", size); }},
        {"<!-- x -->", [](int size) { return filled({}, "<!-- x -->", size); }},
        {"one tag, many attributes",
         [](int size) { return numbered(" a", "", size, "<div") + ">"; }},
        {"<html aN>", [](int size) { return numbered("<html a", ">", size); }},
        {"1000 formatting elements re-opened in every <div>",
         [](int size) {
             return filled(numbered("<b id=", ">", 10000, "<div>") + "</div>", "<div>x</div>",
                           size);
         }},
        {"1000 <span>, then </i>",
         [](int size) { return filled(repeat("<span>", 1000), "</i>", size); }},
        {"1000 <span>, then </p>",
         [](int size) { return filled(repeat("<span>", 1000), "</p>", size); }},
        {"9000 <div>, then <i></i>",
         [](int size) { return filled(repeat("<div>", 9000), "<i></i>", size); }},
        {"<ruby><p><rp>", [](int size) { return filled({}, "<ruby><p><rp>", size); }},
        {"390 <div>, then </span>",
         [](int size) { return filled(repeat("<div>", 390), "</span>", size); }},
        {"300 <div>, 90 <b>, then <p>x</p>",
         [](int size) {
             return filled(repeat("<div>", 300) + counted("<b id=", ">", 90), "<p>x</p>", size);
         }},
        {"390 formatting elements re-opened in every <div>",
         [](int size) {
             return filled("<div>" + counted("<b id=", ">", 390) + "</div>", "<div>x</div>", size);
         }},
        {"390 <div>, then elements of 399 attributes",
         [](int size) {
             return filled(repeat("<div>", 390), "<i" + counted(" a", "", 399) + "></i>", size);
         }},
        {"390 <div>, then tables",
         [](int size) {
             return filled(repeat("<div>", 390), "<table><tr><td>x</td></tr></table>", size);
         }},
        {"130 nested tables, then cells",
         [](int size) { return filled(repeat("<table><tr><td>", 130), "<td>x", size); }},
    };
    return all;
}

double seconds_to_read_or_refuse(const QByteArray &body)
{
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(read_html_page(body));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void hostile_pages(benchmark::State &state)
{
    double worst = 0;
    std::string worst_page;
    for (auto _ : state) {
        for (const Shape &shape : shapes()) {
            for (int size :
                 {256 << 10, 1 << 20, 4 << 20, int(largest_html_page_bytes), 16 << 20, 64 << 20}) {
                QByteArray body = shape.page(size);
                // The page at the cap is exactly as long as the fetcher still reads.
                if (size == int(largest_html_page_bytes))
                    body.truncate(size);
                const double seconds = seconds_to_read_or_refuse(body);
                std::fprintf(stderr, "hostile page %-48s %7.2f MiB %6.2f s\n", shape.name,
                             body.size() / 1048576.0, seconds);
                if (seconds > worst) {
                    worst = seconds;
                    worst_page = std::string(shape.name) + ", "
                        + std::to_string(body.size() / 1048576.0).substr(0, 5) + " MiB";
                }
            }
        }
    }
    state.counters["worst_seconds"] = worst;
    state.SetLabel(worst_page);
}

} // namespace

BENCHMARK(hostile_pages)->Iterations(1)->Unit(benchmark::kSecond);
