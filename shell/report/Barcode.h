#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <stdexcept>

namespace wdx {

enum class Symbology { Code128, Ean13, Qr };

// A barcode as bars on a grid of modules, quiet zones included: (0, 0) is the top-left corner
// of the quiet zone, one unit is one module. Linear symbols have bars one unit high that the
// caller stretches to its bar height; a QR symbol is square.
struct BarcodeSymbol {
    double width = 0;  // modules, quiet zones included
    double height = 1; // modules (1 for linear symbols)
    bool linear = true;
    QList<QRectF> bars;
};

// Encodes `data` (UTF-8 text) with libzint. Throws BarcodeError when the symbology cannot carry
// the data (letters or a wrong check digit in an EAN-13, too long for the symbol).
BarcodeSymbol encodeBarcode(Symbology symbology, const QString& data);

class BarcodeError : public std::runtime_error {
public:
    explicit BarcodeError(const QString& text)
        : std::runtime_error(text.toStdString()), m_text(text)
    {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// True for an 8-, 12- or 13-digit number whose last digit is its GTIN check digit.
bool gtinCheckDigitValid(const QString& digits);

} // namespace wdx
