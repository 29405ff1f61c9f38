/*
 * Selects the compiled-in table for a code page and hands out a pointer to it.
 */
#include "core/archive/CodePageTables.h"

#include "core/archive/tables/GeneratedTables.h"

const TCodePageTable* CodePageTable(ECodePage page) {
    switch (page) {
    case ECodePage::Windows1250:
        return &Table1250();
    case ECodePage::Windows1251:
        return &Table1251();
    case ECodePage::Windows1253:
        return &Table1253();
    case ECodePage::Windows1254:
        return &Table1254();
    case ECodePage::ShiftJis:
        return &Table932();
    case ECodePage::Gbk:
        return &Table936();
    case ECodePage::Korean:
        return &Table949();
    case ECodePage::Big5:
        return &Table950();
    // Named one by one instead of by a default, so that a compiler can warn when a new code page
    // has no case here.
    case ECodePage::Windows1252:
    case ECodePage::Utf8:
        break;
    }
    return nullptr;
}
