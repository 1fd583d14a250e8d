#pragma once

#include "pages/PageItemFactory.h"
#include "pages/PageRecord.h"

// The VantrelX setting pages written in files of their own, gathered by
// vantrelXSettingPages(). Each returns the page's whole record.
PageRecord vantrelXTouPage(const PageItemFactory &f);
PageRecord vantrelXAlarmPage(const PageItemFactory &f);
