#include "platform/CmdTarget.h"

#include <algorithm>

CRuntimeClass CCmdTarget::classCCmdTarget = {"CCmdTarget", nullptr, nullptr};

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == pBaseClass) return TRUE;
    return FALSE;
}

const platform::MessageMap* CCmdTarget::GetThisMessageMap() {
    static const platform::MessageMapEntry entries[] = {{platform::MsgKind::End, 0, 0, 0, nullptr}};
    static const platform::MessageMap map = {nullptr, entries};
    return &map;
}

const platform::MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    using platform::MsgKind;
    const bool notify = HIWORD(static_cast<UINT>(nCode)) == WM_NOTIFY;
    const UINT code = notify ? LOWORD(static_cast<UINT>(nCode)) : static_cast<UINT>(nCode);
    // WM_NOTIFY codes are negative 16-bit numbers in the high word's low partner; compare as 16 bits.
    for (const platform::MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (const platform::MessageMapEntry* e = map->entries; e->kind != MsgKind::End; ++e) {
            if (e->id != nID) continue;
            bool match = false;
            if (notify)
                match = e->kind == MsgKind::Notify && LOWORD(e->code) == code;
            else if (nCode == CN_UPDATE_COMMAND_UI)
                match = e->kind == MsgKind::UpdateUI;
            else
                match = e->kind == MsgKind::Command && e->code == code;
            if (!match) continue;
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                pHandlerInfo->pEntry = e;
                return TRUE;
            }
            if (notify) {
                auto* n = static_cast<AFX_NOTIFY*>(pExtra);
                LRESULT dummy = 0;
                e->fn(this, reinterpret_cast<WPARAM>(n ? n->pNMHDR : nullptr),
                      reinterpret_cast<LPARAM>(n && n->pResult ? n->pResult : &dummy));
                return TRUE;
            }
            if (nCode == CN_UPDATE_COMMAND_UI) {
                auto* ui = static_cast<CCmdUI*>(pExtra);
                if (!ui) return TRUE;
                ui->m_bContinueRouting = FALSE;
                e->fn(this, reinterpret_cast<WPARAM>(ui), 0);
                // A handler that asked to continue passes the item on to the next target.
                return !ui->m_bContinueRouting;
            }
            e->fn(this, 0, 0);
            return TRUE;
        }
    }
    return FALSE;
}

std::vector<UINT> CCmdTarget::GetCommandIds() const {
    std::vector<UINT> ids;
    for (const platform::MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr)
        for (const platform::MessageMapEntry* e = map->entries; e->kind != platform::MsgKind::End; ++e)
            if (e->kind == platform::MsgKind::Command && e->code == UINT(CN_COMMAND) &&
                std::find(ids.begin(), ids.end(), e->id) == ids.end())
                ids.push_back(e->id);
    return ids;
}

bool CCmdTarget::OnMessageMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    using platform::MsgKind;
    for (const platform::MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (const platform::MessageMapEntry* e = map->entries; e->kind != MsgKind::End; ++e) {
            if (e->kind == MsgKind::Message && e->message == message) {
                LRESULT r = e->fn(this, wParam, lParam);
                if (pResult) *pResult = r;
                return true;
            }
        }
    }
    return false;
}

void CCmdUI::Enable(BOOL bOn) {
    m_enabled = bOn != FALSE;
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) { m_check = nCheck; }

void CCmdUI::SetRadio(BOOL bOn) {
    m_radio = bOn != FALSE;
    m_check = bOn ? 1 : 0;
}

void CCmdUI::SetText(LPCSTR lpszText) { m_text = CString(lpszText ? lpszText : ""); }

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    if (!pTarget) return FALSE;
    m_bEnableChanged = FALSE;
    const BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info;
        const BOOL hasHandler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(hasHandler);
    }
    return handled;
}

namespace platform {

BOOL RouteCmdMsg(std::initializer_list<CCmdTarget*> chain, UINT nID, int nCode, void* pExtra,
                 AFX_CMDHANDLERINFO* pHandlerInfo) {
    for (CCmdTarget* t : chain)
        if (t && t->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return FALSE;
}

bool IsCommandEnabled(CCmdTarget* target, UINT nID) {
    if (!target) return false;
    CCmdUI state;
    state.m_nID = nID;
    state.DoUpdate(target, TRUE);
    return state.m_enabled.value_or(false);
}

bool ExecuteCommand(CCmdTarget* target, UINT nID) {
    if (!IsCommandEnabled(target, nID)) return false;
    return target->OnCmdMsg(nID, CN_COMMAND, nullptr, nullptr) != FALSE;
}

} // namespace platform
