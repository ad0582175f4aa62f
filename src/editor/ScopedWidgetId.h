#pragma once
// Sets currentWidgetId to a panel's overlay-layer z-order for the length of a
// drawing or input pass and restores the previous value on every exit.

#include <cstdint>

#include "graph/RKdragobject.h"

class ScopedWidgetId {
public:
    explicit ScopedWidgetId(int32_t widgetId) : saved_(currentWidgetId) { currentWidgetId = widgetId; }
    ~ScopedWidgetId() { currentWidgetId = saved_; }
    ScopedWidgetId(const ScopedWidgetId&) = delete;
    ScopedWidgetId& operator=(const ScopedWidgetId&) = delete;

private:
    int32_t saved_;
};
