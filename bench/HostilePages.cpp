/*
 * Builds HTML pages of a requested byte size from a table of named shapes, each pairing a label
 * with a function that makes the page. Small helpers assemble the text: some grow a page until it
 * reaches a byte size, others produce a fixed count of tags used as a prefix or as the repeated
 * unit. Pages are built only when a shape's function is called.
 */
#include "HostilePages.h"

namespace {

// The head counts towards size, and one already that long comes back unchanged. Pieces are never
// cut, so a page can overshoot by up to one byte less than a piece: "<br>" at size 10 gives 12
// bytes.
QByteArray filled(const QByteArray &head, const QByteArray &piece, int size)
{
    QByteArray page = head;
    page.reserve(size + piece.size());
    // An empty piece would never end this loop.
    while (page.size() < size)
        page += piece;
    return page;
}

// Differing numbers keep the tags or attribute names distinct, since an HTML parser drops repeated
// attributes and limits identical formatting elements.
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

} // namespace

const std::vector<HostilePageShape> &hostile_page_shapes()
{
    // The benchmark of the event loop picks shapes by comparing these names, so a renamed shape
    // silently drops out of it.
    static const std::vector<HostilePageShape> all = {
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
             // Here 10000 is bytes, not a count: it yields 1010 <b> tags. The </div> closes them
             // without ending their formatting, so the x in each later <div> re-opens them all.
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
             // The <b> tags stay open, so each <p> sits below 390 elements.
             return filled(repeat("<div>", 300) + counted("<b id=", ">", 90), "<p>x</p>", size);
         }},
        {"390 formatting elements re-opened in every <div>",
         [](int size) {
             return filled("<div>" + counted("<b id=", ">", 390) + "</div>", "<div>x</div>", size);
         }},
        {"390 <div>, then elements of 399 attributes",
         [](int size) {
             // Each <i> element takes 1892 bytes, so the page may overshoot by nearly that much.
             return filled(repeat("<div>", 390), "<i" + counted(" a", "", 399) + "></i>", size);
         }},
        {"390 <div>, then tables",
         [](int size) {
             // Each table closes completely, returning the depth to 390 before the next.
             return filled(repeat("<div>", 390), "<table><tr><td>x</td></tr></table>", size);
         }},
        {"130 nested tables, then cells",
         [](int size) { return filled(repeat("<table><tr><td>", 130), "<td>x", size); }},
    };
    return all;
}
