// The StatusNotifierItem interface as panels read it: its name, its properties and its
// introspection, the item's part of it (the standard interfaces are added where it is served).
// Without Qt, so that the benchmark's item without Qt speaks the same interface.
#pragma once

namespace platform {

// StatusNotifierItem matches incoming calls and sends its signals under this name. The
// introspection below spells it out again as a literal, so the two must change together.
inline constexpr const char* ItemInterface = "org.kde.StatusNotifierItem";

// StatusNotifierItem hands this list to the bus layer together with WriteProperty, which picks the
// value by name. A name without a branch there goes out as an empty string, as AttentionMovieName
// does, and one ending in Pixmap, other than IconPixmap, as an empty picture array. A new property
// of another type, such as i or b, therefore needs its own branch as well as its line in the
// introspection.
inline constexpr const char* ItemProperties[] = {"Category",
                                                 "Id",
                                                 "Title",
                                                 "Status",
                                                 "WindowId",
                                                 "IconThemePath",
                                                 "Menu",
                                                 "ItemIsMenu",
                                                 "IconName",
                                                 "IconPixmap",
                                                 "OverlayIconName",
                                                 "OverlayIconPixmap",
                                                 "AttentionIconName",
                                                 "AttentionIconPixmap",
                                                 "AttentionMovieName",
                                                 "ToolTip",
                                                 "IconAccessibleDesc",
                                                 "AttentionAccessibleDesc"};

// The types here must agree with what WriteProperty writes and with the "ii" signature Answer
// demands of Activate, ContextMenu and SecondaryActivate. In a(iiay) each picture is width, height
// and its bytes, four a pixel: a 22 by 22 picture carries 1936. The xml delimiter of the raw
// string is needed because types such as "a(iiay)" contain a closing parenthesis followed by a
// quote, which would end a plain raw string there.
inline constexpr const char* ItemIntrospection =
    R"xml( <interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconThemePath" type="s" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionMovieName" type="s" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="IconAccessibleDesc" type="s" access="read"/>
  <property name="AttentionAccessibleDesc" type="s" access="read"/>
  <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewAttentionIcon"/>
  <signal name="NewOverlayIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg name="status" type="s"/></signal>
 </interface>
)xml";

} // namespace platform
