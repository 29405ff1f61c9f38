#pragma once

#include "core/archive/CodePageTables.h"

// One function per generated file, each written by make_codepage_tables.
const TCodePageTable& Table1250();
const TCodePageTable& Table1251();
const TCodePageTable& Table1253();
const TCodePageTable& Table1254();
const TCodePageTable& Table932();
const TCodePageTable& Table936();
const TCodePageTable& Table949();
const TCodePageTable& Table950();
