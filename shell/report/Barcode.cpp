#include "Barcode.h"

#include <zint.h>

#include <memory>

namespace wdx {

namespace {

// Quiet zones in modules on the left and right of each symbology.
struct Quiet {
    int left;
    int right;
};

Quiet quietZones(Symbology s)
{
    switch (s) {
    case Symbology::Code128:
        return {10, 10};
    case Symbology::Ean13:
        return {11, 7};
    case Symbology::Qr:
        return {4, 4};
    }
    return {10, 10};
}

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

} // namespace

bool gtinCheckDigitValid(const QString& digits)
{
    const qsizetype n = digits.size();
    if (n != 8 && n != 12 && n != 13)
        return false;
    int sum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = digits.at(i);
        if (c < u'0' || c > u'9')
            return false;
        if (i == n - 1)
            break;
        // Weights run 3, 1, 3, ... from the digit next to the check digit leftwards.
        const int weight = ((n - 1 - i) % 2 == 1) ? 3 : 1;
        sum += weight * (c.unicode() - u'0');
    }
    return (10 - sum % 10) % 10 == digits.at(n - 1).unicode() - u'0';
}

BarcodeSymbol encodeBarcode(Symbology symbology, const QString& data)
{
    if (symbology == Symbology::Ean13) {
        // libzint would complete twelve digits with a check digit of its own; a printed EAN must
        // be exactly the number it was given.
        if (data.size() != 13 || !gtinCheckDigitValid(data))
            throw BarcodeError(QStringLiteral("an EAN-13 needs 13 digits with the right check "
                                              "digit"));
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> sym(ZBarcode_Create());
    if (!sym)
        throw BarcodeError(QStringLiteral("out of memory"));
    switch (symbology) {
    case Symbology::Code128:
        sym->symbology = BARCODE_CODE128;
        break;
    case Symbology::Ean13:
        sym->symbology = BARCODE_EANX_CHK;
        break;
    case Symbology::Qr:
        sym->symbology = BARCODE_QRCODE;
        break;
    }
    sym->input_mode = UNICODE_MODE;
    sym->show_hrt = 0; // the report prints the text in its own font
    const QByteArray utf8 = data.toUtf8();
    const int rc = ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(utf8.data()),
                                   int(utf8.size()));
    if (rc >= ZINT_ERROR)
        throw BarcodeError(QString::fromLatin1(sym->errtxt));
    if (ZBarcode_Buffer_Vector(sym.get(), 0) >= ZINT_ERROR || !sym->vector)
        throw BarcodeError(QString::fromLatin1(sym->errtxt));

    const bool linear = symbology != Symbology::Qr;
    const int modules = sym->width;
    if (modules <= 0 || sym->vector->width <= 0)
        throw BarcodeError(QStringLiteral("no symbol"));
    // The vector output is in its own units; one module is the symbol's width over its modules.
    const double unit = double(sym->vector->width) / modules;
    const Quiet q = quietZones(symbology);
    BarcodeSymbol out;
    out.linear = linear;
    out.width = modules + q.left + q.right;
    const int vquiet = linear ? 0 : q.left;
    out.height = linear ? 1 : sym->rows + 2 * vquiet;
    for (const zint_vector_rect* r = sym->vector->rectangles; r; r = r->next) {
        if (r->colour != -1 && r->colour != 7)
            continue; // only the dark modules are drawn
        const double x = r->x / unit + q.left;
        const double w = r->width / unit;
        if (linear)
            out.bars.append(QRectF(x, 0, w, 1));
        else
            out.bars.append(QRectF(x, r->y / unit + vquiet, w, r->height / unit));
    }
    return out;
}

} // namespace wdx
