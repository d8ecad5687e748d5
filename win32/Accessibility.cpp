/*
 * Gives controls accessible names, roles and descriptions by subclassing them: on a WM_GETOBJECT
 * for the client object, the subclass wraps the system's standard accessible object in
 * NamedAccessible, which answers from an AccessibleAnswers and forwards everything else. One heap
 * AccessibleAnswers per control is held both as the subclass data and as a window property. The
 * property lets later calls update the answers instead of subclassing again, and WM_NCDESTROY
 * frees them. MarkLiveRegion and the Announce functions raise the events that make clients read
 * the control again.
 */
#include "win32/Accessibility.h"

#include "win32/CommonControls.h"
#include <initguid.h>
#include <oleacc.h>

#include <string>

#include "resources/DialogTemplates.h"

namespace {
#ifndef EVENT_OBJECT_LIVEREGIONCHANGED
// Defined here only when the SDK headers lack the event.
constexpr DWORD EVENT_OBJECT_LIVEREGIONCHANGED = 0x8019;
#endif
// UI Automation's LiveSetting property, which the dynamic annotation service passes on.
DEFINE_GUID(kLiveSettingProperty, 0xc12bcd8e, 0x2a8e, 0x4950, 0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb);
// The LiveSetting value for polite announcements, which wait for the reader to finish.
constexpr long kPolite = 1;
// The same id must be passed to SetWindowSubclass and RemoveWindowSubclass.
constexpr UINT_PTR kNamedSubclass = 0x4143;  // "AC"
// The property holds the AccessibleAnswers pointer, so a control that already has answers can be
// found and updated.
constexpr wchar_t kNameProperty[] = L"ZLAccessibleName";

// The system's own client object with a few answers changed: its name, and its role
// and descriptions where the control has them.
class NamedAccessible final : public IAccessible {
public:
    // Takes over one reference to inner, released by the destructor; the answers are copied. The
    // count starts at 1 for the creator.
    NamedAccessible(IAccessible* inner, const AccessibleAnswers& answers) : inner(inner), answers(answers) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        // These three interfaces return the wrapper itself, so callers reach the changed answers.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        // The window behind it and its children's enumeration stay the proxy's.
        if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IEnumVARIANT)) return inner->QueryInterface(riid, out);
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references)); }
    // The last Release deletes the wrapper, which releases the inner object.
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // The IDispatch methods go to the inner object unchanged.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return inner->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return inner->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
        return inner->GetIDsOfNames(riid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argument) override {
        return inner->Invoke(id, riid, locale, flags, params, result, exception, argument);
    }

    // Only the control's own name is replaced; its children keep the proxy's names. A failed
    // allocation gives E_OUTOFMEMORY.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
        if (child.vt == VT_I4 && child.lVal == CHILDID_SELF) {
            if (!out) return E_POINTER;
            *out = SysAllocString(answers.name.c_str());
            return *out ? S_OK : E_OUTOFMEMORY;
        }
        return inner->get_accName(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return inner->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override { return inner->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override { return inner->get_accChild(child, out); }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override { return inner->get_accValue(child, out); }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
        // The callback is asked for any child id, the control itself included; an empty answer
        // falls back to the proxy's description.
        if (child.vt == VT_I4 && answers.description) {
            const std::wstring said = answers.description(child.lVal);
            if (!said.empty()) {
                if (!out) return E_POINTER;
                *out = SysAllocString(said.c_str());
                return *out ? S_OK : E_OUTOFMEMORY;
            }
        }
        return inner->get_accDescription(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
        // A role of 0 means no override.
        if (child.vt == VT_I4 && child.lVal == CHILDID_SELF && answers.role != 0) {
            if (!out) return E_POINTER;
            VariantInit(out);
            out->vt = VT_I4;
            out->lVal = answers.role;
            return S_OK;
        }
        return inner->get_accRole(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override { return inner->get_accState(child, out); }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override { return inner->get_accHelp(child, out); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return inner->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
        return inner->get_accKeyboardShortcut(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override { return inner->get_accFocus(out); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override { return inner->get_accSelection(out); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
        return inner->get_accDefaultAction(child, out);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override { return inner->accSelect(flags, child); }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
        return inner->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* out) override {
        return inner->accNavigate(direction, start, out);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* out) override {
        return inner->accHitTest(left, top, out);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return inner->accDoDefaultAction(child); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR value) override { return inner->put_accName(child, value); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override { return inner->put_accValue(child, value); }

private:
    // Private, so the object can be destroyed only through Release.
    ~NamedAccessible() { inner->Release(); }
    LONG references = 1;
    IAccessible* inner;
    AccessibleAnswers answers;
};

// Any other message, and any other object id, goes on to the default subclass handling. If the
// standard object cannot be made, so does WM_GETOBJECT.
LRESULT CALLBACK AnswerName(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* answers = reinterpret_cast<AccessibleAnswers*>(data);
    if (message == WM_GETOBJECT && static_cast<DWORD>(lParam) == static_cast<DWORD>(OBJID_CLIENT)) {
        IAccessible* inner = nullptr;
        if (SUCCEEDED(CreateStdAccessibleObject(control, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&inner)))) {
            // LresultFromObject takes its own reference, so releasing the creator's reference
            // leaves the wrapper alive only while a client holds it. Each wrapper holds a copy of
            // the answers as they stand when it is made.
            auto* named = new NamedAccessible(inner, *answers);
            const LRESULT result = LresultFromObject(IID_IAccessible, wParam, named);
            named->Release();
            return result;
        }
    }
    // WM_NCDESTROY is the window's last message: the subclass and property are removed before the
    // answers are freed, so nothing reaches the freed pointer.
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(control, AnswerName, kNamedSubclass);
        RemovePropW(control, kNameProperty);
        delete answers;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}
}  // namespace

// For a control that already has answers, only the name changes and its role and description stay.
// Otherwise a new set is made that has only the name.
void NameControl(HWND control, const wchar_t* name) {
    if (!control) return;
    if (auto* kept = static_cast<AccessibleAnswers*>(GetPropW(control, kNameProperty))) {
        kept->name = name;
        return;
    }
    AccessibleAnswers answers;
    answers.name = name;
    AnswerForControl(control, std::move(answers));
}

// Unlike NameControl, this replaces the whole set of kept answers.
void AnswerForControl(HWND control, AccessibleAnswers answers) {
    if (!control) return;
    if (auto* kept = static_cast<AccessibleAnswers*>(GetPropW(control, kNameProperty))) {
        *kept = std::move(answers);
        return;
    }
    auto* kept = new AccessibleAnswers(std::move(answers));
    // If subclassing fails, the answers are freed and the control is left as it was. The property
    // is set only after the subclass succeeds, so a found property always means the subclass is in
    // place.
    if (!SetWindowSubclass(control, AnswerName, kNamedSubclass, reinterpret_cast<DWORD_PTR>(kept))) {
        delete kept;
        return;
    }
    SetPropW(control, kNameProperty, kept);
}

// Children are paired with template controls by position, in z-order, stopping at controlCount;
// controls without a label (index below 0) are skipped.
void NameByLabels(HWND dialog, const DialogTemplate& tmpl) {
    std::size_t index = 0;
    for (HWND control = GetWindow(dialog, GW_CHILD); control && index < tmpl.controlCount;
         control = GetWindow(control, GW_HWNDNEXT), ++index) {
        const int label = LabelIndexOf(tmpl, index);
        if (label < 0) continue;
        std::wstring name;
        // Each UTF-16 unit is copied as is; wchar_t is 16 bits on Windows.
        for (const char16_t* c = tmpl.controls[label].text; *c; ++c) name += static_cast<wchar_t>(*c);
        NameControl(control, name.c_str());
    }
}

void MarkLiveRegion(HWND control) {
    if (!control) return;
    // CoUninitialize runs only when this call succeeded, S_FALSE included, so each successful
    // initialization is balanced. A thread already in another apartment gets a failure and is left
    // alone.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccPropServices* services = nullptr;
    // Older systems (and wine) lack the service or the property: the events alone.
    if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                   reinterpret_cast<void**>(&services)))) {
        VARIANT polite;
        VariantInit(&polite);
        polite.vt = VT_I4;
        polite.lVal = kPolite;
        // The live setting is attached to the control's client object itself.
        services->SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, kLiveSettingProperty, polite);
        services->Release();
    }
    if (SUCCEEDED(com)) CoUninitialize();
}

void AnnounceDescription(HWND control) {
    // Clients then read get_accDescription again.
    if (control) NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, control, OBJID_CLIENT, CHILDID_SELF);
}

void AnnounceChange(HWND control) {
    if (!control) return;
    // The name change makes clients read the new name; the live region event asks a screen reader
    // to announce it.
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
    NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, control, OBJID_CLIENT, CHILDID_SELF);
}
