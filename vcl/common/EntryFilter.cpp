#include "EntryFilter.h"

#include <utility>

EntryFilter::EntryFilter(std::u32string text, std::size_t maxLength, EntryHandlers handlers)
    : committed_(std::move(text)), maxLength_(maxLength), handlers_(std::move(handlers)) {}

bool EntryFilter::PassKeys(std::string_view codes) {
    for (char code : codes) {
        char key = code;
        if (!handlers_.KeyPress(key) || key == 0) {
            return false;
        }
    }
    return true;
}

void EntryFilter::On(Road road, const std::function<void()>& step) {
    struct Restore {
        Road& road;
        Road earlier;
        ~Restore() { road = earlier; }
    } restore{road_, std::exchange(road_, road)};
    step();
}

bool EntryFilter::Typed(std::string_view codes, const std::function<void()>& type) {
    handedBack_.reset();
    if (!PassKeys(codes)) {
        return false;
    }
    On(Road::Typed, type);
    return true;
}

void EntryFilter::Own(const std::function<void()>& put) {
    handedBack_.reset();
    On(Road::Own, put);
}

EditVerdict EntryFilter::Proposed(std::u32string_view text, std::size_t end) {
    const bool handedBack = handedBack_ && *handedBack_ == text;
    handedBack_.reset();
    if (handedBack || road_ == Road::Own) {
        return {false, std::u32string(text), text.size()};
    }
    EditVerdict verdict =
        JudgeEdit(committed_, text, end, maxLength_, [this](std::u32string_view inserted) {
            // Typed keys passed the key handler already, one by one.
            return road_ == Road::Typed || PassKeys(handlers_.CodesOf(inserted));
        });
    // A box that proposes each change it is handed (Qt's validator does) proposes this one next;
    // it was judged already.
    if (!verdict.Refused && verdict.Text != text) {
        handedBack_ = verdict.Text;
    }
    return verdict;
}

void EntryFilter::Shown(std::u32string_view text) {
    handedBack_.reset();
    if (text == committed_) {
        return; // a refused change put the text back, or nothing changed
    }
    committed_ = text;
    On(Road::Arriving, handlers_.Change);
}
