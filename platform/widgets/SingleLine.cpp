#include "platform/widgets/SingleLine.h"

#include <QLineEdit>
#include <algorithm>

namespace platform {

namespace {

bool EndsLine(QChar c) {
    return c == u'\n' || c == u'\r' || c == u'\0';
}

} // namespace

QValidator::State TSingleLineValidator::validate(QString& input, int& pos) const {
    const QStringView text = input; // read only: indexing the text itself would copy it
    const qsizetype cut = std::find_if(text.begin(), text.end(), EndsLine) - text.begin();
    if (cut < text.size()) {
        // What came in lies between the parts the new text shares with the last at its start
        // and at its end; neither part holds a break, so the first break is in what came in.
        const qsizetype shorter = std::min(FLast.size(), text.size());
        qsizetype head = 0;
        while (head < shorter && FLast[head] == text[head])
            ++head;
        qsizetype tail = 0;
        while (tail < shorter - head &&
               FLast[FLast.size() - 1 - tail] == text[text.size() - 1 - tail])
            ++tail;
        input = text.first(cut).toString().append(text.last(tail));
        pos = static_cast<int>(cut);
    }
    FLast = input;
    return Acceptable;
}

void KeepSingleLine(QLineEdit& edit) {
    edit.setValidator(new TSingleLineValidator(&edit));
}

} // namespace platform
