// The least an item costs on a panel that hosts StatusNotifierItems when its tip tells the time to
// the second: the floor scripts/bench-sni sets Dorrik and the panel's share beside. No Qt, one
// libdbus connection and its poll. Once a second it tells the panel of a new tip and answers the
// panel's calls; its picture never changes, or with --hand, a hand moves round it each second
// (pictures made at start, sent as pixmaps: nothing drawn or written within a second).
#include "platform/tray/StatusNotifierInterface.h"

#include <dbus/dbus.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

const char* const ItemPath = "/StatusNotifierItem";
using platform::ItemInterface;
using platform::ItemProperties;
const char* const ItemName = "dorrik-sni-floor";
// Width and height of the picture in pixels, so one picture takes 22 * 22 * 4 = 1936 bytes.
// AppendPixmaps passes its address as a 32-bit D-Bus integer, so the type has to stay 32 bits
// wide.
const int Side = 22;

// The item's interface, all a panel looks for when it introspects.
const std::string Introspection =
    std::string(DBUS_INTROSPECT_1_0_XML_DOCTYPE_DECL_NODE "<node>\n") +
    platform::ItemIntrospection + "</node>\n";

// The tip as Dorrik writes it, the weekday in Japanese.
std::string TipAt(std::time_t now) {
    // Indexed by tm_wday, where 0 is Sunday. The texts go out as D-Bus strings, which must be
    // UTF-8.
    static const char* const days[] = {"日", "月", "火", "水", "木", "金", "土"};
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    // With a four-digit year this makes 24 bytes: 10 for the date, 5 for the bracketed weekday
    // (three bytes in UTF-8), a space and 8 for the time.
    std::snprintf(text, sizeof text, "%04d/%02d/%02d(%s) %02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, days[local.tm_wday], local.tm_hour, local.tm_min,
                  local.tm_sec);
    return text;
}

// The text the ToolTip property answers with. It is set once before registering and then by Tick,
// so all questions between two ticks get the same text.
std::string Tip;

// Must be set before the first call of PictureNow, which builds its pictures once according to it.
bool Hand = false;
int Second = 0;

// A grey disc, with a hand at the given second or none, as ARGB in network byte order.
std::vector<unsigned char> Picture(int second) {
    std::vector<unsigned char> bytes;
    // For 22 pixels this is 10.5, between pixels 10 and 11, so the disc is symmetrical. The corner
    // pixel lies at a squared distance of 220.5, beyond 110.25, and stays transparent.
    const double middle = (Side - 1) / 2.0;
    // Six degrees a second, clockwise from the top, with y growing downwards. At second 15 the
    // angle is 90 degrees, so along is dx and across is dy: the hand covers rows 10 and 11, from
    // column 11 to 20.
    const double angle = second * 6 * 3.14159265358979 / 180;
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const double dx = x - middle, dy = y - middle;
            const bool in = dx * dx + dy * dy <= middle * middle;
            // Within a pixel of the ray from the middle towards the second.
            const double along = dx * std::sin(angle) - dy * std::cos(angle);
            const double across = dx * std::cos(angle) + dy * std::sin(angle);
            const bool hand = second >= 0 && in && along >= 0 && std::abs(across) < 1;
            const unsigned char red = hand ? 255 : 128, rest = hand ? 0 : 128;
            // Written byte by byte as alpha, red, green, blue, so the machine's own byte order
            // plays no part. Pixels outside the disc keep the grey but have alpha 0.
            const unsigned char argb[] = {static_cast<unsigned char>(in ? 255 : 0), red, rest,
                                          rest};
            bytes.insert(bytes.end(), argb, argb + 4);
        }
    }
    return bytes;
}

const std::vector<unsigned char>& PictureNow() {
    // Built on the first call, which main makes before registering, so no question from the panel
    // has to wait for 60 pictures to be drawn.
    static const std::vector<std::vector<unsigned char>> pictures = [] {
        std::vector<std::vector<unsigned char>> made;
        // Without the hand, one picture.
        for (int second = 0; second < (Hand ? 60 : 1); ++second)
            made.push_back(Picture(Hand ? second : -1));
        return made;
    }();
    // Second stays 0 until the first Tick and then runs from 0 to 59, which matches the 60
    // pictures.
    return pictures[Hand ? Second : 0];
}

void AppendBasic(DBusMessageIter* iter, int type, const void* value) {
    dbus_message_iter_append_basic(iter, type, value);
}

void AppendString(DBusMessageIter* iter, const char* value) {
    // libdbus wants the address of the value, which for a string is the address of the pointer to
    // it.
    AppendBasic(iter, DBUS_TYPE_STRING, &value);
}

// a(iiay): the picture, or none.
void AppendPixmaps(DBusMessageIter* iter, bool picture) {
    DBusMessageIter array, item, data;
    // The element type is spelled out because an array without elements still has to declare it.
    // Containers are closed in the reverse of the order they were opened, before the outer
    // iterator is used again.
    dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, "(iiay)", &array);
    if (picture) {
        const std::vector<unsigned char>& bytes = PictureNow();
        dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &item);
        AppendBasic(&item, DBUS_TYPE_INT32, &Side);
        AppendBasic(&item, DBUS_TYPE_INT32, &Side);
        dbus_message_iter_open_container(&item, DBUS_TYPE_ARRAY, "y", &data);
        const unsigned char* first = bytes.data();
        // Takes the address of the pointer to the bytes, and a count of elements, not the bytes
        // directly.
        dbus_message_iter_append_fixed_array(&data, DBUS_TYPE_BYTE, &first, int(bytes.size()));
        dbus_message_iter_close_container(&item, &data);
        dbus_message_iter_close_container(&array, &item);
    }
    dbus_message_iter_close_container(iter, &array);
}

void AppendProperty(DBusMessageIter* iter, const std::string& name) {
    // Opens a variant, lets write fill it and closes it. The signature must match exactly what
    // write appends. write runs before this returns, so the callers' lambdas can hold references
    // to locals.
    const auto variant = [iter](const char* signature, auto write) {
        DBusMessageIter value;
        dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, signature, &value);
        write(&value);
        dbus_message_iter_close_container(iter, &value);
    };
    const auto text = [&variant](const char* value) {
        variant("s", [value](DBusMessageIter* in) { AppendString(in, value); });
    };
    if (name == "Category")
        text("ApplicationStatus");
    else if (name == "Id" || name == "Title")
        text(ItemName);
    else if (name == "Status")
        text("Active");
    else if (name == "WindowId") {
        const dbus_int32_t none = 0;
        variant("i", [&none](DBusMessageIter* in) { AppendBasic(in, DBUS_TYPE_INT32, &none); });
    } else if (name == "Menu") {
        const char* path = "/NO_DBUSMENU";
        variant("o",
                [&path](DBusMessageIter* in) { AppendBasic(in, DBUS_TYPE_OBJECT_PATH, &path); });
    } else if (name == "ItemIsMenu") {
        // dbus_bool_t is 32 bits wide; the address of a C++ bool would make libdbus read past it.
        const dbus_bool_t no = false;
        variant("b", [&no](DBusMessageIter* in) { AppendBasic(in, DBUS_TYPE_BOOLEAN, &no); });
    } else if (name.ends_with("Pixmap")) {
        // Only IconPixmap carries the picture; any other name ending in Pixmap gets an empty
        // array.
        const bool picture = name == "IconPixmap";
        variant("a(iiay)", [picture](DBusMessageIter* in) { AppendPixmaps(in, picture); });
    } else if (name == "ToolTip") {
        // The fields go in the order of the signature: icon name, pixmaps, title, text. The time
        // is sent as the title, and the rest is left empty.
        variant("(sa(iiay)ss)", [](DBusMessageIter* in) {
            DBusMessageIter tip;
            dbus_message_iter_open_container(in, DBUS_TYPE_STRUCT, nullptr, &tip);
            AppendString(&tip, "");
            AppendPixmaps(&tip, false);
            AppendString(&tip, Tip.c_str());
            AppendString(&tip, "");
            dbus_message_iter_close_container(in, &tip);
        });
    } else
        text("");
}

bool Known(const char* name) {
    return std::any_of(std::begin(ItemProperties), std::end(ItemProperties),
                       [name](const char* known) { return std::strcmp(name, known) == 0; });
}

DBusMessage* AnswerGet(DBusMessage* call) {
    const char* interface = nullptr;
    const char* name = nullptr;
    // The two strings still belong to the message, so they are not freed and hold only as long as
    // call does.
    if (!dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name,
                               DBUS_TYPE_INVALID))
        return dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "wrong arguments");
    // Checked first because AppendProperty answers a name it does not know with an empty string
    // instead of an error.
    if (!Known(name))
        return dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_PROPERTY, name);
    DBusMessage* answer = dbus_message_new_method_return(call);
    DBusMessageIter iter;
    dbus_message_iter_init_append(answer, &iter);
    AppendProperty(&iter, name);
    return answer;
}

DBusMessage* AnswerGetAll(DBusMessage* call) {
    DBusMessage* answer = dbus_message_new_method_return(call);
    DBusMessageIter iter, map, entry;
    dbus_message_iter_init_append(answer, &iter);
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{sv}", &map);
    // Each entry is a name followed by its variant. AppendProperty writes into the entry here just
    // as it writes into the message itself for a single Get, so both give the same values.
    for (const char* name : ItemProperties) {
        dbus_message_iter_open_container(&map, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        AppendString(&entry, name);
        AppendProperty(&entry, name);
        dbus_message_iter_close_container(&map, &entry);
    }
    dbus_message_iter_close_container(&iter, &map);
    return answer;
}

DBusMessage* AnswerIntrospect(DBusMessage* call) {
    DBusMessage* answer = dbus_message_new_method_return(call);
    DBusMessageIter iter;
    dbus_message_iter_init_append(answer, &iter);
    AppendString(&iter, Introspection.c_str());
    return answer;
}

// Tries the standard interfaces first, then gives any other method of the item's interface an
// empty reply, so the caller is not left waiting for one. What matches nothing is handed back to
// libdbus.
DBusHandlerResult Handle(DBusConnection* connection, DBusMessage* call, void*) {
    DBusMessage* answer = nullptr;
    if (dbus_message_is_method_call(call, DBUS_INTERFACE_PROPERTIES, "Get"))
        answer = AnswerGet(call);
    else if (dbus_message_is_method_call(call, DBUS_INTERFACE_PROPERTIES, "GetAll"))
        answer = AnswerGetAll(call);
    else if (dbus_message_is_method_call(call, DBUS_INTERFACE_INTROSPECTABLE, "Introspect"))
        answer = AnswerIntrospect(call);
    else if (dbus_message_get_type(call) == DBUS_MESSAGE_TYPE_METHOD_CALL &&
             dbus_message_has_interface(call, ItemInterface))
        // Clicks and the wheel do nothing here.
        answer = dbus_message_new_method_return(call);
    else
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    if (answer) {
        dbus_connection_send(connection, answer, nullptr);
        // Sending takes a reference of its own, so the one from creating the answer is given up
        // here.
        dbus_message_unref(answer);
    }
    return DBUS_HANDLER_RESULT_HANDLED;
}

void Register(DBusConnection* connection, const std::string& service) {
    DBusMessage* call =
        dbus_message_new_method_call("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                     "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem");
    DBusMessageIter iter;
    dbus_message_iter_init_append(call, &iter);
    AppendString(&iter, service.c_str());
    // Nobody here reads an answer, so the watcher is told not to send one and the program goes on
    // without waiting.
    dbus_message_set_no_reply(call, true);
    dbus_connection_send(connection, call, nullptr);
    dbus_message_unref(call);
}

void SendSignal(DBusConnection* connection, const char* name) {
    // The signal carries no value: it only says that something changed, and a panel that wants the
    // new tip or picture asks for the property, which Handle answers.
    DBusMessage* signal = dbus_message_new_signal(ItemPath, ItemInterface, name);
    dbus_connection_send(connection, signal, nullptr);
    dbus_message_unref(signal);
}

void Tick(DBusConnection* connection) {
    const std::time_t now = std::time(nullptr);
    // Tip, and Second below, change before their signals go out, so a panel that asks at once gets
    // the new values.
    Tip = TipAt(now);
    if (Hand) {
        Second = int(now % 60);
        SendSignal(connection, "NewIcon");
    }
    SendSignal(connection, "NewToolTip");
    // Pushes the signals out now, at the start of the second.
    dbus_connection_flush(connection);
}

} // namespace

int main(int argc, char** argv) {
    Hand = argc > 1 && std::strcmp(argv[1], "--hand") == 0;
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (!connection) {
        std::fprintf(stderr, "dorrik-sni-floor: no session bus: %s\n", error.message);
        return 1;
    }
    // The process id keeps the names of several running copies apart.
    const std::string service = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
    dbus_bus_request_name(connection, service.c_str(), DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr);
    static const DBusObjectPathVTable item{nullptr, Handle, nullptr, nullptr, nullptr, nullptr};
    dbus_connection_register_object_path(connection, ItemPath, &item, nullptr);
    // The name, the object path, the tip and the pictures are all in place before Register, since
    // the panel may start asking as soon as it hears of the item.
    Tip = TipAt(std::time(nullptr));
    PictureNow();
    Register(connection, service);

    using namespace std::chrono;
    // Rounded up to a whole second, so ticks fall where the displayed time changes: started at
    // 12.3, the first comes at 13.
    auto next = ceil<seconds>(system_clock::now());
    // Until the bus goes: each call dispatches one message, or waits for one until the second.
    for (;;) {
        const auto now = system_clock::now();
        if (now >= next) {
            Tick(connection);
            // The added millisecond moves an exact hit on: at 13.000 rounding up alone would give
            // 13 again and tick twice. After a long delay, waking at 15.2 gives one tick and then
            // 16, with no catching up.
            next = ceil<seconds>(now + milliseconds(1));
        }
        // Rounded up so that the wait does not end just short of the second: 0.4 ms left becomes
        // 1. The minimum of 1 also covers a second already past, as libdbus takes -1 to mean no
        // time limit.
        const int wait = int(
            std::max<milliseconds::rep>(1, ceil<milliseconds>(next - system_clock::now()).count()));
        if (!dbus_connection_read_write_dispatch(connection, wait))
            return 0;
    }
}
