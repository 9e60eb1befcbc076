#pragma once

#include "platform/component/Component.h"
#include "platform/rtl/DateTime.h"

#include <QLineEdit>
#include <cstdint>

// A one-line edit for a time of day "hh:mm:ss". The typed text and the held time are apart: the
// owner turns the text into the time with CommitText and shows the time with DisplayTime.
class TTimeEdit : public QLineEdit, public platform::Component {
    Q_OBJECT
public:
    explicit TTimeEdit(platform::Component* owner, QWidget* parent = nullptr);

    // On: CommitText carries overflowing fields into the next larger one; off: it clamps them.
    bool AutoAdvance() const { return FAutoAdvance; }
    void SetAutoAdvance(bool value) { FAutoAdvance = value; }
    // On: CommitText rewrites the text from the new time.
    bool AutoUpDate() const { return FAutoUpDate; }
    void SetAutoUpDate(bool value) { FAutoUpDate = value; }
    uint16_t TmHour() const { return FTmHour; }
    void SetTmHour(uint16_t value) { FTmHour = value; }
    uint16_t TmMin() const { return FTmMin; }
    void SetTmMin(uint16_t value) { FTmMin = value; }
    uint16_t TmSec() const { return FTmSec; }
    void SetTmSec(uint16_t value) { FTmSec = value; }
    uint16_t TmSecM() const { return FTmSecM; }
    void SetTmSecM(uint16_t value) { FTmSecM = value; }

    // The held time of day; assigning it changes neither the text nor the fields.
    platform::TDateTime TimeValue = 0;

    // Splits TimeValue into the fields and shows it as text.
    void DisplayTime();
    // Reads hours, minutes and seconds from the text into the fields and TimeValue. Unreadable
    // parts count as 0 and out-of-range ones are carried or clamped, so no text makes it fail.
    void CommitText();

private:
    static void ClampFields(uint16_t& hour, uint16_t& minute, uint16_t& second,
                            uint16_t& millisecond);
    static void CarryFields(uint16_t& hour, uint16_t& minute, uint16_t& second,
                            uint16_t& millisecond);

    bool FAutoAdvance = true;
    bool FAutoUpDate = false;
    uint16_t FTmHour = 0;
    uint16_t FTmMin = 0;
    uint16_t FTmSec = 0;
    uint16_t FTmSecM = 0;
};
