#pragma once

// Every class the settings window's stored layout names, for the layout code to create.
#include "app/StdCtrls.h"
#include "clock/Clock.h"
#include "controls/ELIEDIT.h"
#include "controls/TimeEdit.h"

using TFormClock = TOnForm<TClock>;
using TFormTimeEdit = TOnForm<TTimeEdit>;
using TFormEllipsisEdit = TOnForm<TEllipsisEdit>;
