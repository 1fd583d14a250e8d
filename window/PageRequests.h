#pragma once

#include <QtGlobal>

// Numbers the page openings of one meter window. An opening that waited for the meter's
// requests shown on the page (its wait runs the application's events, so clicks and
// refreshes arrive inside it) asks on waking whether another page was asked for meanwhile;
// only the latest asked page is built and read.
class PageRequests
{
public:
    using Ticket = quint64;

    Ticket take() { return ++latest; }
    bool isLatest(Ticket ticket) const { return ticket == latest; }

private:
    Ticket latest = 0;
};
