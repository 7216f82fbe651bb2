// Work on several threads whose effects appear in a fixed order: each item is
// prepared on some thread, with what it prints collected (WarningBuffer of
// catalog/warning_channel.h), and finished on the calling thread in item
// order, its collected text printed just before. So a run prints and writes
// exactly what the same items done one after the other would.
#pragma once

#include <functional>

// Runs prepare(i) for i = 0 .. count - 1 on up to threads threads (the
// calling thread alone when threads is 1) and finish(i) on the calling
// thread in order. When finish returns false, no later item is finished and
// none not yet begun is prepared; returns false then. At most threads items
// are prepared ahead of the next one to finish, which bounds the memory the
// prepared items hold.
bool runInOrder(int count, int threads, const std::function<void(int)> &prepare,
    const std::function<bool(int)> &finish);
