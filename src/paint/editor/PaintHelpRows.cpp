#include "paint/editor/PaintHelpRows.h"

#include <sstream>

#include "graph/rk_constants.h"

const std::vector<PaintHelpRow>& paintHelpRows() {
    static const std::vector<PaintHelpRow> rows = {
        {true, "", "Dibuja cuadro a cuadro: cada capa tiene una celda por cuadro. Los cambios se deshacen con Ctrl+Z."},
        {false, "B / E", "Pincel / borrador"},
        {false, "L / R / o", "Línea / rectángulo / elipse"},
        {false, "p", "Pluma: contorno que se cierra y rellena al soltar"},
        {false, "G", "Rellenar región"},
        {false, "M / S", "Selección rectangular / libre"},
        {false, "[ / ]", "Tamaño del pincel"},
        {false, "Alt+clic derecho", "Tomar color del lienzo"},
        {false, "Espacio", "Reproducir / pausa"},
        {false, ", / .", "Cuadro anterior / siguiente"},
        {false, "< / >", "Capa inferior / superior"},
        {false, "N / D", "Cuadro nuevo / duplicar cuadro"},
        {false, "+ / -", "Alargar / acortar el cuadro actual"},
        {false, "Shift+O", "Rango de cebolla"},
        {false, "Y", "Simetría"},
        {false, "Supr", "Borrar la celda (Shift: borrar el cuadro)"},
        {false, "Ctrl+J / Ctrl+E", "Duplicar capa / combinar hacia abajo"},
        {false, "Ctrl+Z / Ctrl+Shift+Z", "Deshacer / rehacer"},
        {false, "Rueda / clic central", "Zoom / desplazar el lienzo"},
        {false, "Esc", "Cerrar lo más interno: campo, ventana, selección, editor"},
    };
    return rows;
}

std::vector<std::string> wrapWords(const std::string& text, float maxWidth,
                                   const std::function<float(const std::string&)>& measure) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string word;
    std::string line;
    while (in >> word) {
        if (line.empty()) {
            line = word;
            continue;
        }
        const std::string candidate = line + " " + word;
        if (measure(candidate) > maxWidth) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> wrapTextToWidth(const std::string& text, float maxWidth) {
    return wrapWords(text, maxWidth, [](const std::string& s) { return small_font.stringWidth(s); });
}
