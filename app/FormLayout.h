#pragma once

// Every class the settings window's stored layout names, for the layout code to create.
#include "clock/Clock.h"
#include "controls/ELIEDIT.h"
#include "controls/TimeEdit.h"
#include "platform/widgets/StdCtrls.h"

using TFormButton = platform::TOnForm<platform::TButton>;
using TFormBitBtn = platform::TOnForm<platform::TBitBtn>;
using TFormCheckBox = platform::TOnForm<platform::TCheckBox>;
using TFormEdit = platform::TOnForm<platform::TEdit>;
using TFormLabel = platform::TOnForm<platform::TLabel>;
using TFormImage = platform::TOnForm<platform::TImage>;
using TFormShape = platform::TOnForm<platform::TShape>;
using TFormPageControl = platform::TOnForm<platform::TPageControl>;
using TFormTabSheet = platform::TOnForm<platform::TTabSheet>;
using TFormClock = platform::TOnForm<TClock>;
using TFormTimeEdit = platform::TOnForm<TTimeEdit>;
using TFormEllipsisEdit = platform::TOnForm<TEllipsisEdit>;
