#pragma once

#include <QString>
#include <QtGlobal>

// Numbers the page openings of one meter window. An opening that waited for the read in
// flight (its wait runs the application's events, so clicks and refreshes arrive inside
// it) asks on waking whether another page was asked for meanwhile; only the latest asked
// page is built and read.
//
// An opening asked for while the window's previous opening still waits in the worker with
// its read request (that wait also runs the application's events) cannot wait for the read
// in flight: the read is not sent before the call below it on the stack returns. It is kept
// here, the latest one only, and made once the previous opening has built its page.
class PageRequests
{
public:
    using Ticket = quint64;

    Ticket take() { return ++latest; }
    bool isLatest(Ticket ticket) const { return ticket == latest; }

    void defer(const QString &page)
    {
        deferredPage = page;
        hasDeferred = true;
    }
    bool isDeferred(const QString &page) const { return hasDeferred && deferredPage == page; }
    // The opening kept by defer, once: false when there is none.
    bool takeDeferred(QString *page)
    {
        if (!hasDeferred)
            return false;
        hasDeferred = false;
        *page = deferredPage;
        return true;
    }

private:
    Ticket latest = 0;
    QString deferredPage;
    bool hasDeferred = false;
};
