// The answer queue every dialog fake shares.
#pragma once

#include <deque>
#include <utility>

namespace sw::platform::fakes {

// Takes the front of `answers`, or `fallback` once the queue is empty.
template <class T> T nextAnswer(std::deque<T>& answers, T fallback = {})
{
    if (answers.empty())
        return fallback;
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

} // namespace sw::platform::fakes
