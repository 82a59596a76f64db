// A dialog template of this module, read from its resources as the dialog manager reads
// it (an extended template, DLGTEMPLATEEX), and the places it gives its controls at a
// given screen resolution.
#pragma once

#include <windows.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct TemplateControl
{
    std::wstring className; // a predefined class by its name: Button, Edit, Static...
    int id;
    std::wstring text;
    RECT units; // left, top, width, height in dialog units
    DWORD style;
    DWORD exStyle;
};

struct DialogTemplate
{
    DWORD style;
    DWORD exStyle;
    RECT units; // left, top, width, height of the client area in dialog units
    std::wstring caption;
    WORD pointSize;
    WORD weight;
    BYTE italic;
    BYTE charset;
    std::wstring typeface;
    std::vector<TemplateControl> controls;
};

// Template `id` of this module; none when it is missing or not an extended template with a font.
std::optional<DialogTemplate> LoadDialogTemplate(int id);

// The dialog's font and its dialog base units at `dpi` dots per inch, as the dialog
// manager makes them. Owns the font.
class DialogFont
{
public:
    DialogFont(const DialogTemplate& dialog, int dpi);
    ~DialogFont();
    DialogFont(const DialogFont&) = delete;
    DialogFont& operator=(const DialogFont&) = delete;

    // Dialog units to pixels: each coordinate and size separately, as the dialog manager maps them.
    RECT ToPixels(const RECT& units) const;
    // The size of a line of text in this font.
    SIZE TextSize(const std::wstring& text) const;

    int baseX = 0;
    int baseY = 0;

private:
    HDC m_dc;
    HFONT m_font;
    HGDIOBJ m_previous;
};

// Places compared and printed by the tests.
inline bool operator==(const RECT& a, const RECT& b)
{
    return ::EqualRect(&a, &b) != FALSE;
}

inline void PrintTo(const RECT& r, std::ostream* out)
{
    *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
