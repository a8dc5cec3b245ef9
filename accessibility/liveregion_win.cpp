#include "accessibility/liveregion.h"

#include <QAbstractNativeEventFilter>
#include <QAccessible>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <atomic>

// windows.h first: the others build on it.
#include <windows.h>

#include <oleauto.h>
#include <uiautomationclient.h>

namespace {
// UI Automation's numbers, named here: Debian 12's MinGW headers lack some, and their header of
// the calls below does not compile as C++.
constexpr LONG RootObjectId = -25;
constexpr EVENTID LiveRegionChangedEventId = 20024;
constexpr PROPERTYID ControlTypeProperty = 30003;
constexpr PROPERTYID NameProperty = 30005;
constexpr PROPERTYID LiveSettingProperty = 30135;
constexpr LONG TextControlType = 50020;
constexpr LONG LiveSettingPolite = 1;
constexpr HRESULT ElementNotAvailable = static_cast<HRESULT>(0x80040201);

// The provider side of UI Automation, loaded from UIAutomationCore.dll as Qt loads it: MinGW has
// no import library for it.
struct Uia {
    LRESULT(WINAPI *returnRawElementProvider)
    (HWND, WPARAM, LPARAM, IRawElementProviderSimple *) = nullptr;
    HRESULT(WINAPI *hostProviderFromHwnd)(HWND, IRawElementProviderSimple **) = nullptr;
    HRESULT(WINAPI *raiseAutomationEvent)(IRawElementProviderSimple *, EVENTID) = nullptr;
    BOOL(WINAPI *clientsAreListening)() = nullptr;
    HRESULT(WINAPI *disconnectProvider)(IRawElementProviderSimple *) = nullptr;

    bool ready() const
    {
        return returnRawElementProvider && hostProviderFromHwnd && raiseAutomationEvent
            && clientsAreListening;
    }

    static const Uia &instance()
    {
        static const Uia uia = [] {
            Uia loaded;
            HMODULE core
                = LoadLibraryExW(L"UIAutomationCore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
            if (!core)
                return loaded;
            const auto resolve = [core](auto &function, const char *name) {
                function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                    reinterpret_cast<void *>(GetProcAddress(core, name)));
            };
            resolve(loaded.returnRawElementProvider, "UiaReturnRawElementProvider");
            resolve(loaded.hostProviderFromHwnd, "UiaHostProviderFromHwnd");
            resolve(loaded.raiseAutomationEvent, "UiaRaiseAutomationEvent");
            resolve(loaded.clientsAreListening, "UiaClientsAreListening");
            resolve(loaded.disconnectProvider, "UiaDisconnectProvider"); // Windows 8 and later
            return loaded;
        }();
        return uia;
    }
};

// What the widget's own window adds to Qt's element for the widget. It overrides Qt's answers
// where it has one: a live region, of control type Text, named by its text. Everything else
// (place, focus, patterns) is left to Qt.
class LiveRegionProvider final : public IRawElementProviderSimple {
public:
    LiveRegionProvider(QWidget *widget, HWND window) : m_widget(widget), m_window(window) { }
    LiveRegionProvider(const LiveRegionProvider &) = delete;
    LiveRegionProvider &operator=(const LiveRegionProvider &) = delete;

    HWND window() const { return m_window; }
    void detach() { m_widget = nullptr; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void **object) override
    {
        if (!object)
            return E_INVALIDARG;
        if (id == IID_IUnknown || id == IID_IRawElementProviderSimple) {
            *object = static_cast<IRawElementProviderSimple *>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions *options) override
    {
        if (!options)
            return E_INVALIDARG;
        // Calls come on the GUI thread, where the widget lives, as Qt asks for its own.
        *options = static_cast<ProviderOptions>(ProviderOptions_ServerSideProvider
            | ProviderOptions_OverrideProvider | ProviderOptions_UseComThreading);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID, IUnknown **provider) override
    {
        if (!provider)
            return E_INVALIDARG;
        *provider = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT *value) override
    {
        if (!value)
            return E_INVALIDARG;
        VariantInit(value);
        if (!m_widget)
            return ElementNotAvailable;
        switch (property) {
        case LiveSettingProperty:
            value->vt = VT_I4;
            value->lVal = LiveSettingPolite;
            break;
        case ControlTypeProperty:
            value->vt = VT_I4;
            value->lVal = TextControlType;
            break;
        case NameProperty:
            if (QAccessibleInterface *accessible
                = QAccessible::queryAccessibleInterface(m_widget)) {
                const QString name = accessible->text(QAccessible::Name);
                value->vt = VT_BSTR;
                value->bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR *>(name.utf16()),
                    static_cast<UINT>(name.size()));
            }
            break;
        default:
            break;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple **host) override
    {
        if (!host)
            return E_INVALIDARG;
        *host = nullptr;
        return Uia::instance().hostProviderFromHwnd(m_window, host);
    }

private:
    ~LiveRegionProvider() = default;

    std::atomic<ULONG> m_references {1};
    QPointer<QWidget> m_widget;
    const HWND m_window;
};

// Answers UI Automation's question to the widget's own window with the provider above, and
// raises the widget's announcements through it.
class LiveRegion : public QObject, public QAbstractNativeEventFilter {
public:
    explicit LiveRegion(QWidget *widget) : QObject(widget), m_widget(widget)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~LiveRegion() override
    {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        if (!m_provider)
            return;
        m_provider->detach();
        if (Uia::instance().disconnectProvider)
            Uia::instance().disconnectProvider(m_provider);
        m_provider->Release();
    }

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *result) override
    {
        const auto *msg = static_cast<const MSG *>(message);
        if (msg->message != WM_GETOBJECT || static_cast<LONG>(msg->lParam) != RootObjectId)
            return false;
        const auto window = reinterpret_cast<HWND>(m_widget->internalWinId());
        if (!window || msg->hwnd != window || !Uia::instance().ready())
            return false;
        *result = Uia::instance().returnRawElementProvider(
            window, msg->wParam, msg->lParam, provider(window));
        return true;
    }

    void announce()
    {
        const Uia &uia = Uia::instance();
        const auto window = reinterpret_cast<HWND>(m_widget->internalWinId());
        if (!window || !uia.ready() || !uia.clientsAreListening())
            return;
        uia.raiseAutomationEvent(provider(window), LiveRegionChangedEventId);
    }

private:
    LiveRegionProvider *provider(HWND window)
    {
        // A window made anew (the widget hidden and shown again) gets a provider of its own.
        if (m_provider && m_provider->window() != window) {
            m_provider->detach();
            m_provider->Release();
            m_provider = nullptr;
        }
        if (!m_provider)
            m_provider = new LiveRegionProvider(m_widget, window);
        return m_provider;
    }

    QWidget *const m_widget;
    LiveRegionProvider *m_provider = nullptr;
};
} // namespace

void MakeLiveRegion(QWidget *widget)
{
    // A window of its own for the widget alone: neither the group around it nor the buttons
    // beside it become native windows.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    widget->setAttribute(Qt::WA_DontCreateNativeAncestors);
    widget->setAttribute(Qt::WA_NativeWindow);
    new LiveRegion(widget);
}

void AnnounceLiveRegion(QWidget *widget)
{
    for (QObject *child : widget->children()) {
        if (auto *region = dynamic_cast<LiveRegion *>(child))
            region->announce();
    }
}
