// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// A UI Automation client, as a Windows screen reader is one: it reads the panel's element tree
// and listens for the events a screen reader speaks from. Built for Windows, run under Wine
// beside the panel by tst_uia, which reads what it prints and asks through its input.
//
//   uia_client TITLE     finds the top-level window of that title (waiting for it), listens
//                        for focus changes and for live-region and text changes within it, and
//                        then prints "ready". Commands, one per line:
//   tree                 prints the elements, depth first in a screen reader's object order
//                        (UI Automation's control view), then "end";
//   quit                 ends it.
//
// Lines are tab-separated, UTF-8, with tab, CR, LF and backslash written as \t, \r, \n, \\:
//   node   DEPTH RUNTIMEID CONTROLTYPE NAME AUTOMATIONID FOCUSABLE FOCUSED LIVESETTING
//   event  KIND  RUNTIMEID CONTROLTYPE NAME AUTOMATIONID LIVESETTING     (KIND: focus, live, text)
// A property that an element does not give prints as "-".
//
// Wine 10 answers GetCurrentPropertyValueEx but not GetCurrentPropertyValue, the focused-element
// calls or the ready-made tree walkers, so the focus is read from the tree and from focus-changed
// events, and the walker is made from a condition. Debian 12's
// MinGW headers lack the client interfaces: the parts used are declared below, slot for slot as
// Windows' UIAutomationClient.idl has them.
#include <ole2.h>
#include <oleauto.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <mutex>
#include <string>

namespace {
// Written out here as Windows' headers give them, not shared with the panel's: a wrong number in
// the panel then fails the test instead of agreeing with it.
using EventId = int;
using PropertyId = int;
constexpr EventId TextChangedEvent = 20015;
constexpr EventId LiveRegionChangedEvent = 20024;
constexpr PropertyId ControlTypeProperty = 30003;
constexpr PropertyId NameProperty = 30005;
constexpr PropertyId HasKeyboardFocusProperty = 30008;
constexpr PropertyId IsKeyboardFocusableProperty = 30009;
constexpr PropertyId AutomationIdProperty = 30011;
constexpr PropertyId LiveSettingProperty = 30135;
constexpr int TreeScopeSubtree = 7;
} // namespace

// Not in the unnamed namespace: what implements these interfaces is Wine's or Windows' code, not
// this file's. Declared in an unnamed namespace, GCC sees no class that overrides their methods
// and, from -O2 on, turns every call of one into a call of the pure virtual stub.
namespace UiaClient {
struct IUIAutomationElement;
struct IUIAutomationEventHandler;
struct IUIAutomationFocusChangedEventHandler;

struct IUIAutomationElement : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetFocus() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY **runtimeId) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirst() = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAll() = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirstBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAllBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE BuildUpdatedCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(PropertyId, VARIANT *) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValueEx(
        PropertyId property, BOOL ignoreDefault, VARIANT *value)
        = 0;
};

struct IUIAutomationTreeWalker : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetParentElement() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFirstChildElement(
        IUIAutomationElement *element, IUIAutomationElement **first)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLastChildElement() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNextSiblingElement(
        IUIAutomationElement *element, IUIAutomationElement **next)
        = 0;
};

struct IUIAutomation : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CompareElements() = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareRuntimeIds() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElement() = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandle(HWND window, IUIAutomationElement **element)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromPoint() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFocusedElement() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElementBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandleBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromPointBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFocusedElementBuildCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateTreeWalker(
        IUnknown *condition, IUIAutomationTreeWalker **walker)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ControlViewWalker(IUIAutomationTreeWalker **walker) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContentViewWalker() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RawViewWalker(IUIAutomationTreeWalker **walker) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RawViewCondition() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ControlViewCondition(IUnknown **condition) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContentViewCondition() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateCacheRequest() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateTrueCondition(IUnknown **condition) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateFalseCondition() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreatePropertyCondition() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreatePropertyConditionEx() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateAndCondition() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateAndConditionFromArray() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateAndConditionFromNativeArray() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateOrCondition() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateOrConditionFromArray() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateOrConditionFromNativeArray() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateNotCondition() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddAutomationEventHandler(EventId event,
        IUIAutomationElement *element, int scope, IUnknown *cacheRequest,
        IUIAutomationEventHandler *handler)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveAutomationEventHandler() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddPropertyChangedEventHandlerNativeArray() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddPropertyChangedEventHandler() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemovePropertyChangedEventHandler() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddStructureChangedEventHandler() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveStructureChangedEventHandler() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddFocusChangedEventHandler(
        IUnknown *cacheRequest, IUIAutomationFocusChangedEventHandler *handler)
        = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFocusChangedEventHandler() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveAllEventHandlers() = 0;
};

struct IUIAutomationEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE HandleAutomationEvent(
        IUIAutomationElement *sender, EventId event)
        = 0;
};

struct IUIAutomationFocusChangedEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE HandleFocusChangedEvent(IUIAutomationElement *sender) = 0;
};
} // namespace UiaClient

namespace {
using namespace UiaClient;

constexpr CLSID CUIAutomation
    = {0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
constexpr IID IUIAutomationId
    = {0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};
constexpr IID IUIAutomationEventHandlerId
    = {0x146c3c17, 0xf12e, 0x4e22, {0x8c, 0x27, 0xf8, 0x94, 0xb9, 0xb7, 0x9c, 0x69}};
constexpr IID IUIAutomationFocusChangedEventHandlerId
    = {0xc270f6b5, 0x5c69, 0x4290, {0x97, 0x45, 0x7a, 0x7f, 0x97, 0x16, 0x94, 0x68}};

std::mutex outputLock;

void printLine(const std::string &line)
{
    const std::lock_guard<std::mutex> lock(outputLock);
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string escaped(const std::wstring &text)
{
    std::wstring safe;
    for (wchar_t c : text) {
        switch (c) {
        case L'\t':
            safe += L"\\t";
            break;
        case L'\r':
            safe += L"\\r";
            break;
        case L'\n':
            safe += L"\\n";
            break;
        case L'\\':
            safe += L"\\\\";
            break;
        default:
            safe += c;
        }
    }
    const int size = WideCharToMultiByte(
        CP_UTF8, 0, safe.data(), static_cast<int>(safe.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, safe.data(), static_cast<int>(safe.size()), utf8.data(), size,
        nullptr, nullptr);
    return utf8;
}

std::string property(IUIAutomationElement *element, PropertyId id)
{
    VARIANT value;
    VariantInit(&value);
    if (FAILED(element->GetCurrentPropertyValueEx(id, TRUE, &value)))
        return "-";
    std::string text = "-";
    switch (value.vt) {
    case VT_BSTR:
        text = escaped(value.bstrVal ? std::wstring(value.bstrVal, SysStringLen(value.bstrVal))
                                     : std::wstring());
        break;
    case VT_I4:
        text = std::to_string(value.lVal);
        break;
    case VT_BOOL:
        text = value.boolVal ? "1" : "0";
        break;
    default:
        break;
    }
    VariantClear(&value);
    return text;
}

std::string runtimeId(IUIAutomationElement *element)
{
    SAFEARRAY *ids = nullptr;
    const HRESULT result = element->GetRuntimeId(&ids);
    if (FAILED(result) || !ids)
        return "-";
    std::string text;
    LONG low = 0, high = -1;
    SafeArrayGetLBound(ids, 1, &low);
    SafeArrayGetUBound(ids, 1, &high);
    for (LONG i = low; i <= high; ++i) {
        int part = 0;
        SafeArrayGetElement(ids, &i, &part);
        text += (i == low ? "" : ".") + std::to_string(part);
    }
    SafeArrayDestroy(ids);
    return text;
}

void printEvent(const char *kind, IUIAutomationElement *sender)
{
    printLine(std::string("event\t") + kind + "\t" + runtimeId(sender) + "\t"
        + property(sender, ControlTypeProperty) + "\t" + property(sender, NameProperty) + "\t"
        + property(sender, AutomationIdProperty) + "\t" + property(sender, LiveSettingProperty));
}

void printTree(IUIAutomationTreeWalker *walker, IUIAutomationElement *element, int depth)
{
    printLine("node\t" + std::to_string(depth) + "\t" + runtimeId(element) + "\t"
        + property(element, ControlTypeProperty) + "\t" + property(element, NameProperty) + "\t"
        + property(element, AutomationIdProperty) + "\t"
        + property(element, IsKeyboardFocusableProperty) + "\t"
        + property(element, HasKeyboardFocusProperty) + "\t"
        + property(element, LiveSettingProperty));
    IUIAutomationElement *child = nullptr;
    if (FAILED(walker->GetFirstChildElement(element, &child)))
        return;
    while (child) {
        printTree(walker, child, depth + 1);
        IUIAutomationElement *next = nullptr;
        if (FAILED(walker->GetNextSiblingElement(child, &next)))
            next = nullptr;
        child->Release();
        child = next;
    }
}

// UI Automation's event handlers, one object each: Wine keeps a handler as the IUnknown it gets
// back and calls the handler's method through that, so each must be its interface alone. They
// are called on UI Automation's own threads.
template<typename Interface>
class Handler : public Interface {
public:
    explicit Handler(const IID &id) : m_id(id) { }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void **object) override
    {
        if (id != IID_IUnknown && id != m_id) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<Interface *>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_references; } // lives in main()

private:
    const IID m_id;
    std::atomic<ULONG> m_references {1};
};

class AutomationEvents final : public Handler<IUIAutomationEventHandler> {
public:
    AutomationEvents() : Handler(IUIAutomationEventHandlerId) { }
    HRESULT STDMETHODCALLTYPE HandleAutomationEvent(
        IUIAutomationElement *sender, EventId event) override
    {
        printEvent(event == LiveRegionChangedEvent ? "live" : "text", sender);
        return S_OK;
    }
};

class FocusEvents final : public Handler<IUIAutomationFocusChangedEventHandler> {
public:
    FocusEvents() : Handler(IUIAutomationFocusChangedEventHandlerId) { }
    HRESULT STDMETHODCALLTYPE HandleFocusChangedEvent(IUIAutomationElement *sender) override
    {
        printEvent("focus", sender);
        return S_OK;
    }
};

HWND findWindow(const std::wstring &title)
{
    // The panel may still be starting: a generous while, then give up.
    for (int tries = 0; tries < 1200; ++tries) {
        if (HWND window = FindWindowW(nullptr, title.c_str()))
            return window;
        Sleep(100);
    }
    return nullptr;
}
} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2) {
        std::fputs("usage: uia_client TITLE\n", stderr);
        return 2;
    }
    // Lines end in LF alone, as the reader on Linux expects.
    _setmode(_fileno(stdout), _O_BINARY);
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
        return 1;
    IUIAutomation *automation = nullptr;
    if (FAILED(CoCreateInstance(CUIAutomation, nullptr, CLSCTX_INPROC_SERVER, IUIAutomationId,
            reinterpret_cast<void **>(&automation)))) {
        std::fputs("no UI Automation\n", stderr);
        return 1;
    }
    const HWND window = findWindow(argv[1]);
    // A walker over every element, made from the true condition: Wine 10 has no ready-made one,
    // and one made from the control view's condition finds no child of the window there. Every
    // element of the panel is a control, so both views are the same.
    IUIAutomationElement *root = nullptr;
    IUnknown *everything = nullptr;
    IUIAutomationTreeWalker *walker = nullptr;
    if (!window || FAILED(automation->ElementFromHandle(window, &root))
        || FAILED(automation->CreateTrueCondition(&everything))
        || FAILED(automation->CreateTreeWalker(everything, &walker))) {
        std::fputs("no window to read\n", stderr);
        return 1;
    }
    AutomationEvents automationEvents;
    FocusEvents focusEvents;
    for (EventId event : {LiveRegionChangedEvent, TextChangedEvent}) {
        if (FAILED(automation->AddAutomationEventHandler(
                event, root, TreeScopeSubtree, nullptr, &automationEvents))) {
            std::fprintf(stderr, "cannot listen for event %d\n", event);
            return 1;
        }
    }
    if (FAILED(automation->AddFocusChangedEventHandler(nullptr, &focusEvents))) {
        std::fputs("cannot listen for focus changes\n", stderr);
        return 1;
    }
    printLine("ready");

    std::string command;
    while (std::getline(std::cin, command)) {
        if (!command.empty() && command.back() == '\r')
            command.pop_back();
        if (command == "tree") {
            printTree(walker, root, 0);
            printLine("end");
        } else if (command == "quit") {
            break;
        }
    }
    automation->RemoveAllEventHandlers();
    walker->Release();
    everything->Release();
    root->Release();
    automation->Release();
    CoUninitialize();
    return 0;
}
