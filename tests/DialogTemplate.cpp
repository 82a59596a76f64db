/*
 * Reads an extended dialog template out of the running program's resources and works out where its
 * controls fall at a chosen resolution. LoadDialogTemplate walks the bytes once, front to back,
 * through a cursor whose reads must follow the format's field order exactly. Its result feeds
 * DialogFont, which creates the font, measures it for the base units and then scales the
 * template's units to pixels. Failure to find or parse the template yields an empty optional.
 */
#include "DialogTemplate.h"

#include <cstring>
#include <cwchar>

namespace
{

// Reads the fields of a template in order, with the alignment the format gives them.
class TemplateReader
{
public:
    TemplateReader(const BYTE* start, DWORD size) : m_start(start), m_at(start), m_end(start + size) {}

    bool Ok() const { return m_at <= m_end; }

    // Past the end this yields zero but still advances, so one overrun leaves the cursor beyond
    // m_end and Ok() false for good. Callers can therefore read on and check once at the end.
    template <class Value> Value Read()
    {
        Value value{};
        if (m_at + sizeof(Value) <= m_end)
            std::memcpy(&value, m_at, sizeof(Value));
        m_at += sizeof(Value);
        return value;
    }

    std::wstring String()
    {
        std::wstring text;
        // The terminating zero is consumed too. Truncated data also stops the loop, because a read
        // past the end gives zero.
        while (const auto c = Read<wchar_t>())
            text += c;
        return text;
    }

    // A menu, class or text field: 0xFFFF and an ordinal, or a string.
    std::wstring StringOrOrdinal()
    {
        // Peek leaves the cursor in place, so a string keeps its first character; an empty field
        // is just its zero terminator.
        if (Peek() != 0xFFFF)
            return String();
        Read<WORD>();
        const WORD ordinal = Read<WORD>();
        switch (ordinal)
        {
        case 0x80:
            return L"Button";
        case 0x81:
            return L"Edit";
        case 0x82:
            return L"Static";
        default:
            return L"#" + std::to_wstring(ordinal);
        }
    }

    // Rounds the offset from the template's start up to a multiple of 4: 26 becomes 28, and 28
    // stays 28.
    void AlignToDword() { m_at = m_start + ((m_at - m_start + 3) & ~3); }
    void Skip(std::size_t bytes) { m_at += bytes; }

private:
    WORD Peek() const
    {
        WORD value = 0;
        if (m_at + sizeof(value) <= m_end)
            std::memcpy(&value, m_at, sizeof(value));
        return value;
    }

    const BYTE* m_start;
    const BYTE* m_at;
    const BYTE* m_end;
};

RECT ReadUnits(TemplateReader& reader)
{
    RECT units{};
    units.left = reader.Read<short>();
    units.top = reader.Read<short>();
    units.right = reader.Read<short>();
    units.bottom = reader.Read<short>();
    return units;
}

} // namespace

std::optional<DialogTemplate> LoadDialogTemplate(int id)
{
    const HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5)); // RT_DIALOG
    const HGLOBAL loaded = found ? ::LoadResource(nullptr, found) : nullptr;
    const auto* bytes = static_cast<const BYTE*>(loaded ? ::LockResource(loaded) : nullptr);
    if (!bytes)
        return std::nullopt;
    TemplateReader reader(bytes, ::SizeofResource(nullptr, found));

    DialogTemplate dialog{};
    const WORD version = reader.Read<WORD>();
    const WORD signature = reader.Read<WORD>();
    if (version != 1 || signature != 0xFFFF)
        return std::nullopt;
    reader.Read<DWORD>(); // help id
    dialog.exStyle = reader.Read<DWORD>();
    dialog.style = reader.Read<DWORD>();
    const WORD count = reader.Read<WORD>();
    dialog.units = ReadUnits(reader);
    reader.StringOrOrdinal(); // menu
    reader.StringOrOrdinal(); // window class
    dialog.caption = reader.String();
    // The font fields follow the caption only with this style; without it the next bytes would be
    // misread as a point size.
    if (!(dialog.style & DS_SETFONT))
        return std::nullopt;
    dialog.pointSize = reader.Read<WORD>();
    dialog.weight = reader.Read<WORD>();
    dialog.italic = reader.Read<BYTE>();
    dialog.charset = reader.Read<BYTE>();
    dialog.typeface = reader.String();

    for (WORD i = 0; i < count; ++i)
    {
        reader.AlignToDword();
        TemplateControl control{};
        reader.Read<DWORD>(); // help id
        control.exStyle = reader.Read<DWORD>();
        control.style = reader.Read<DWORD>();
        control.units = ReadUnits(reader);
        control.id = reader.Read<int>();
        control.className = reader.StringOrOrdinal();
        control.text = reader.StringOrOrdinal();
        reader.Skip(reader.Read<WORD>()); // creation data
        dialog.controls.push_back(control);
    }
    if (!reader.Ok())
        return std::nullopt;
    return dialog;
}

DialogFont::DialogFont(const DialogTemplate& dialog, int dpi) : m_dc(::CreateCompatibleDC(nullptr))
{
    LOGFONTW font{};
    // Negative asks for character height without internal leading: 9 points at 96 dpi gives -12.
    font.lfHeight = -::MulDiv(dialog.pointSize, dpi, 72);
    font.lfWeight = dialog.weight;
    font.lfItalic = dialog.italic;
    font.lfCharSet = dialog.charset;
    // The zeroed LOGFONTW keeps its last element null, so a longer name is cut but still
    // terminated.
    std::wcsncpy(font.lfFaceName, dialog.typeface.c_str(), LF_FACESIZE - 1);
    m_font = ::CreateFontIndirectW(&font);
    m_previous = ::SelectObject(m_dc, m_font);

    // The average width of the Latin letters, rounded, and the font's height, as the dialog manager takes
    // them.
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(m_dc, &metrics);
    const SIZE letters = TextSize(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Halves the width per letter pair, rounding up: 338 pixels give 13, then 7.
    baseX = (letters.cx / 26 + 1) / 2;
    baseY = metrics.tmHeight;
}

DialogFont::~DialogFont()
{
    ::SelectObject(m_dc, m_previous);
    ::DeleteObject(m_font);
    ::DeleteDC(m_dc);
}

RECT DialogFont::ToPixels(const RECT& units) const
{
    RECT pixels{};
    pixels.left = ::MulDiv(units.left, baseX, 4);
    pixels.top = ::MulDiv(units.top, baseY, 8);
    // Position and size are rounded separately. With baseX 6, left 1 and width 1 each become 2, so
    // right is 4, whereas scaling the edge 2 directly would give 3.
    pixels.right = pixels.left + ::MulDiv(units.right, baseX, 4);
    pixels.bottom = pixels.top + ::MulDiv(units.bottom, baseY, 8);
    return pixels;
}

SIZE DialogFont::TextSize(const std::wstring& text) const
{
    SIZE size{};
    ::GetTextExtentPoint32W(m_dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}
