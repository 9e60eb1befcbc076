#include "controls/SingleLine.h"

#include <QLineEdit>
#include <algorithm>

namespace {

bool EndsLine(QChar c) {
    return c == u'\n' || c == u'\r' || c == u'\0';
}

} // namespace

QValidator::State TSingleLineValidator::validate(QString& input, int& pos) const {
    const auto end = std::find_if(input.cbegin(), input.cend(), EndsLine);
    if (end != input.cend()) {
        // What came in lies between the parts the new text shares with the last at its start
        // and at its end; neither part holds a break, so the first break is in what came in.
        const qsizetype shorter = std::min(FLast.size(), input.size());
        qsizetype head = 0;
        while (head < shorter && FLast[head] == input[head])
            ++head;
        qsizetype tail = 0;
        while (tail < shorter - head &&
               FLast[FLast.size() - 1 - tail] == input[input.size() - 1 - tail])
            ++tail;
        const qsizetype cut = end - input.cbegin();
        input = input.left(cut) + input.right(tail);
        pos = static_cast<int>(cut);
    }
    FLast = input;
    return Acceptable;
}

void KeepSingleLine(QLineEdit& edit) {
    edit.setValidator(new TSingleLineValidator(&edit));
}
