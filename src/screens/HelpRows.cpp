// The rows of the HELP screen. Each row says what this build does; where a
// part of the tool is still missing, the row or its section says so.
#include "screens/HelpRows.h"

namespace {

// Short names for the row kinds, so that the table below stays readable. A heading is just another
// row: nothing ties the rows after it to it, and a section ends where the next heading starts.
// layoutHelpRows puts its text on one line without wrapping or measuring, so a title has to be
// short enough for the column in both languages.
constexpr HelpRowKind H = HelpRowKind::Heading;
// A numbered step. The number is the key text typed into the row and is not counted anywhere, so
// inserting or moving a step means renumbering the others by hand. The text wraps at the column
// width less 34 px, which is 586 in a full column of 620, and a step is 3 px taller than a
// paragraph with the same number of lines.
constexpr HelpRowKind S = HelpRowKind::Step;
// A key with its description. The key may also be a gesture, a control's label, an OSC address or
// a uniform declaration, since the layout only measures it. Keys up to 108 px wide share the first
// line with the description. A wider one gets a line to itself, which makes the row 17 px taller
// and moves the description underneath.
constexpr HelpRowKind K = HelpRowKind::KeyRow;
// Running text over the whole column width. Unlike a KeyRow, a paragraph gives up no wrapping
// width for its tag, so tagging one does not change its line breaks or its height.
constexpr HelpRowKind P = HelpRowKind::Paragraph;
// For rows that belong to no single place. The headings and the numbered steps all use it, and so
// do keys such as ESC or 1 - 6 that are described as working across screens.
constexpr HelpTag NONE = HelpTag::None;
// A tag follows the place where the key works, not the section the row stands in. The r row in the
// SHADER EDITOR section carries NODES for that reason: the shader is edited on one screen and
// reloaded on the other.
constexpr HelpTag NODES = HelpTag::NODES;
// This one names a panel, not one of the six numbered screens. It matters because the paint editor
// reuses letters of the node graph: e is the eraser here and sequence mode there, and b is the
// brush here and adds a paint box there. The tag tells such rows apart.
constexpr HelpTag PAINT = HelpTag::PAINT;
constexpr HelpTag IMPORT = HelpTag::IMPORT;
// Ctrl+S is listed twice, once in SESSIONS without a tag and once with this one, because in the
// shader editor it writes the shader file instead of the session. A change to either shortcut
// touches both rows and the warning paragraph in SESSIONS.
constexpr HelpTag EDITOR = HelpTag::EDITOR;
constexpr HelpTag MIDI = HelpTag::MIDI;
// Used outside its own section as well: the first two paragraphs of AUDIO carry it because the
// input device and its calibration are found on that screen.
constexpr HelpTag SETTINGS = HelpTag::SETTINGS;

// The spacer between sections, shared because every gap is the same. It is 9 px high, and a
// heading adds 22 px above itself, so a section title starts 31 px below the last row before it.
// One more stands inside AUDIO to set the uniforms apart from the controls. The last section needs
// none, as layoutHelpRows adds 20 px below the final row.
constexpr HelpRow kGap{HelpRowKind::Gap, HelpTag::None, "", "", ""};

// Builds the whole page in display order. layoutHelpRows walks the rows from first to last without
// sorting or filtering, so moving a row here moves it on the screen. The fields are kind, tag,
// key, English text and Spanish text. The key is shared by both languages, so anything that needs
// translating belongs in the last two. The texts are plain literals with no link to the code that
// handles the keys, files and OSC addresses they describe, so a changed shortcut has to be changed
// here by hand, in both languages and in each row that mentions it.
std::vector<HelpRow> buildRows() {
    // Neighbouring string literals are joined with nothing between them, so a piece that continues
    // on the next source line needs its own space at the end. Without the one after "from the",
    // the dropped files paragraph would read "from thedrop point". Where a literal is split has no
    // effect on the page: wrapText makes its own line breaks from the measured width and shrinks
    // runs of white space to one space. Accented letters can be typed as they are, because it
    // splits at ASCII white space only and never inside a character.
    return {
        // ---- Quick start ----
        {H, NONE, "", "QUICK START", "INICIO RAPIDO"},
        {S, NONE, "1", "Add a source: drag in an image or video, or add Camera/Kinect from NODES.",
         "Agrega una fuente: arrastra una imagen o un vídeo, o agrega Cámara/Kinect desde NODES."},
        {S, NONE, "2", "Open IMPORT (4), find an effect, and load it as a box.",
         "Abre IMPORT (4), busca un efecto y cárgalo como caja."},
        {S, NONE, "3", "Drag from the source outlet to the effect inlet to connect them.",
         "Arrastra desde la salida de la fuente hasta la entrada del efecto para conectarlas."},
        {S, NONE, "4", "Select a box to edit its inspector. Double-click a box to make it the active render.",
         "Selecciona una caja para editar su inspector. Doble clic en una caja la convierte en el render activo."},
        {S, NONE, "5", "Set outputs and BPM in SETTINGS, map live controls in MIDI, and use CUE to prepare changes off-air.",
         "Ajusta salidas y BPM en SETTINGS, asigna controles en vivo en MIDI y usa CUE para preparar cambios fuera del aire."},
        kGap,

        // ---- Getting around ----
        {H, NONE, "", "GETTING AROUND", "MOVERSE POR EL PROGRAMA"},
        {K, NONE, "1 - 6", "Switch screen: 1 NODES, 2 SETTINGS, 3 HELP, 4 IMPORT, 5 EDITOR, 6 MIDI",
         "Cambia de pantalla: 1 NODES, 2 SETTINGS, 3 HELP, 4 IMPORT, 5 EDITOR, 6 MIDI"},
        {P, NONE, "",
         "The top bar shows the same six screens as buttons, then CUE and MAP as a separate group.",
         "La barra superior muestra las mismas seis pantallas como botones, y después CUE y MAP como un grupo aparte."},
        {K, NONE, "CUE", "Opens the cue preview panel. Lights up when a box is cued",
         "Abre el panel de vista previa del cue. Se ilumina cuando hay una caja en cue"},
        {K, NONE, "MAP", "Projection mapping editor. Greyed out until a mapping shader is selected",
         "Editor de mapeo de proyección. Queda en gris hasta que se selecciona un shader de mapeo"},
        {K, NONE, "ESC",
         "Closes the topmost open thing, one layer per press: field, dropdown, panel, modal. Never changes screen",
         "Cierra lo que esté más arriba, una capa por pulsación: campo, desplegable, panel, ventana. Nunca cambia de pantalla"},
        {K, NONE, "Enter", "Applies the focused text field. ESC discards it",
         "Aplica el campo de texto activo. ESC lo descarta"},
        {K, NONE, "Mouse wheel", "Scrolls the list under the pointer: this screen, IMPORT, MIDI, SETTINGS",
         "Desplaza la lista bajo el puntero: esta pantalla, IMPORT, MIDI, SETTINGS"},
        {P, NONE, "",
         "Files dragged onto the window load where they are dropped; several at once are laid out in a grid from the "
         "drop point. It takes .frag shaders, .xml compositions (added as a preset box), images and videos.",
         "Los archivos arrastrados a la ventana se cargan donde se sueltan; si son varios, se colocan en una "
         "cuadrícula desde ese punto. Acepta shaders .frag, composiciones .xml (como caja preset), imágenes y vídeos."},
        {P, NONE, "",
         "PNG and GIF transparency is kept. The media layout slider chooses Custom, Fit, Fill, Stretch or Original; "
         "offset and X/Y scale stay available in every mode, and Scale Ratio zooms uniformly keeping the aspect ratio.",
         "Se conserva la transparencia de PNG y GIF. El control de encuadre elige Custom, Fit, Fill, Stretch u "
         "Original; el desplazamiento y la escala X/Y siguen disponibles en todos los modos, y Scale Ratio amplía por "
         "igual manteniendo la proporción."},
        {P, NONE, "",
         "Animated GIF and video inspectors have a transport, an IN/OUT range, Once/Loop/Ping-pong, speed and "
         "direction. Videos start muted.",
         "Los inspectores de GIF animado y vídeo tienen transporte, rango IN/OUT, Once/Loop/Ping-pong, velocidad y "
         "dirección. Los vídeos empiezan sin sonido."},
        kGap,

        // ---- Sessions ----
        {H, NONE, "", "SESSIONS", "SESIONES"},
        {K, NODES, "s", "Save the session into the current XML", "Guarda la sesión en el XML actual"},
        {K, NODES, "l", "Load the session from the current path", "Carga la sesión desde la ruta actual"},
        {K, NODES, "Ctrl+O",
         "Open a file with the system dialog: a composition .xml replaces the session, a shader, image or video is "
         "added as a box in the middle of the view. Cancel changes nothing",
         "Abre un archivo con el diálogo del sistema: una composición .xml reemplaza la sesión, un shader, imagen o "
         "vídeo se agrega como caja en el centro de la vista. Cancelar no cambia nada"},
        {K, NONE, "Ctrl+S",
         "Save as: the system save dialog picks the file. Ctrl+Shift+S opens the SAVE COMPOSITION window instead: SAVE "
         "writes a new file, UPDATE overwrites, CANCEL closes. Works on any screen",
         "Guardar como: el diálogo del sistema elige el archivo. Ctrl+Shift+S abre en su lugar la ventana SAVE "
         "COMPOSITION: SAVE escribe un archivo nuevo, UPDATE sobrescribe, CANCEL cierra. Funciona en cualquier pantalla"},
        {P, NONE, "",
         "Careful: in the shader EDITOR, Ctrl+S saves the SHADER FILE instead of the session. It is the only shortcut "
         "that means two things.",
         "Cuidado: en el EDITOR de shaders, Ctrl+S guarda el ARCHIVO DEL SHADER en lugar de la sesión. Es el único "
         "atajo que significa dos cosas."},
        {K, NODES, "t",
         "Toggle whether a dropped .xml is added as a preset box (merge) or loaded as the full session (replace)",
         "Alterna si un .xml soltado se agrega como caja preset (combinar) o se carga como sesión completa (reemplazar)"},
        {P, NONE, "", "The session opened at start-up is the Default compo field of SETTINGS.",
         "La sesión que se abre al iniciar es el campo Default compo de SETTINGS."},
        kGap,

        // ---- Node graph ----
        {H, NONE, "", "NODE GRAPH", "GRAFO DE NODOS"},
        {P, NODES, "", "These keys only work on the NODES screen.", "Estas teclas solo funcionan en la pantalla NODES."},
        {K, NODES, "Space + drag",
         "Pan the canvas with the left button, as in any design program. Middle and right drag still pan too. If "
         "space seems stuck after switching windows, tap it once",
         "Mueve el lienzo con el botón izquierdo, como en cualquier programa de diseño. Arrastrar con el botón central "
         "o derecho también lo mueve. Si el espacio parece trabado al cambiar de ventana, púlsalo una vez"},
        {K, NODES, "Ctrl+D",
         "Advanced debug panel: which cameras, Kinect and NDI receivers are open and how many boxes share each, FBO "
         "count and estimated VRAM, render size, and the crossfade state. Replaces the plain 'd' readout while it is "
         "open",
         "Panel de depuración avanzada: qué cámaras, Kinect y receptores NDI están abiertos y cuántas cajas comparten "
         "cada uno, cantidad de FBO y VRAM estimada, tamaño de render y estado del fundido. Reemplaza la lectura simple "
         "de 'd' mientras está abierto"},
        {K, NODES, "Ctrl+C / Ctrl+V", "Copy and paste the selected boxes", "Copia y pega las cajas seleccionadas"},
        {K, NODES, "DEL", "Delete all selected boxes", "Borra todas las cajas seleccionadas"},
        {K, NODES, "Ctrl/Cmd+G",
         "Group the selected boxes into one box-group. The boxes move in alive: nothing is recompiled and nothing is "
         "reloaded",
         "Agrupa las cajas seleccionadas en un grupo. Las cajas entran vivas: no se recompila ni se recarga nada"},
        {K, NODES, "Ctrl/Cmd+Shift+G",
         "Ungroup: dissolve every selected group back into this view, as one undo step. The boxes land where the "
         "group stood and move out alive, so nothing is recompiled or reloaded",
         "Desagrupa: disuelve cada grupo seleccionado en esta vista, como un solo paso de deshacer. Las cajas quedan "
         "donde estaba el grupo y salen vivas, sin recompilar ni recargar nada"},
        {K, NODES, "Ctrl/Cmd+Z",
         "Undo the last graph edit. Add Shift to redo. Covers moving, deleting, connecting, grouping, parameter "
         "values, box state, the active render, and grouping in both directions. One history for the whole "
         "composition: a step taken inside a group is undone from anywhere, and the canvas goes there to show it. The "
         "mapping panel keeps its own. A knob sweep over MIDI is one step, not one per message. Adding a box, MIDI "
         "bindings, zoom and pan are not recorded",
         "Deshace la última edición del grafo. Con Shift rehace. Cubre mover, borrar, conectar, agrupar, valores de "
         "parámetros, estado de las cajas, el render activo y el agrupado en ambos sentidos. Un solo historial para "
         "toda la composición: un paso dado dentro de un grupo se deshace desde cualquier lugar y el lienzo va allí "
         "para mostrarlo. El panel de mapeo tiene el suyo. Un giro de perilla por MIDI es un paso, no uno por mensaje. "
         "Agregar una caja, las asignaciones MIDI, el zoom y el paneo no se registran"},
        {P, NONE, "",
         "Double-clicking a group tab renames it: Enter commits, ESC cancels, clicking away commits.",
         "Doble clic en la pestaña de un grupo lo renombra: Enter confirma, ESC cancela y hacer clic fuera confirma."},
        {K, NODES, "r", "Reload the selected box's shader from disk", "Recarga desde el disco el shader de la caja seleccionada"},
        {K, NODES, "Down / Up Arrow", "Capture the hovered slider's lower / upper limit while custom range is active",
         "Captura el límite inferior / superior del deslizador bajo el puntero mientras el rango propio está activo"},
        {K, NODES, "x", "Show or hide the selected shader box's code, scrolling over its picture",
         "Muestra u oculta el código de la caja de shader seleccionada, desplazándose sobre su imagen"},
        {K, NODES, "e", "Toggle sequence mode", "Activa o desactiva el modo secuencia"},
        {K, NODES, "z", "Cue the selected box, or the active render of the group you are inside",
         "Pone en cue la caja seleccionada, o el render activo del grupo en el que estás"},
        {K, NODES, "w",
         "Switch on the first live output, adding one when there is none, and ask for its window",
         "Activa la primera salida en vivo, agregando una si no hay ninguna, y pide su ventana"},
        {K, NODES, "m", "Save a PNG of the active render into exportimgs/",
         "Guarda un PNG del render activo en exportimgs/"},
        {K, NODES, "d",
         "Toggle the SYSTEM readout at the bottom left: GPU, render size, compo, boxes, frame timings and the slowest "
         "boxes",
         "Muestra u oculta la lectura SYSTEM abajo a la izquierda: GPU, tamaño de render, compo, cajas, tiempos del "
         "cuadro y las cajas más lentas"},
        {K, NODES, "Single click", "Select a box and open its inspector", "Selecciona una caja y abre su inspector"},
        {K, NODES, "Double-click", "Make the box the active render", "Convierte la caja en el render activo"},
        {K, NODES, "Outlet drag", "Connect a box outlet to another box inlet",
         "Conecta la salida de una caja a la entrada de otra"},
        {K, NODES, "Empty drag", "Draw a rectangle to select several boxes",
         "Dibuja un rectángulo para seleccionar varias cajas"},
        {K, NODES, "Shift + drag",
         "Draw another rectangle and ADD what it touches to the current selection instead of replacing it",
         "Dibuja otro rectángulo y AGREGA lo que toca a la selección actual en lugar de reemplazarla"},
        {K, NODES, "Ctrl + click", "Add or remove one box from the selection, leaving the rest alone",
         "Agrega o quita una caja de la selección sin tocar el resto"},
        {K, NODES, "Middle/right drag", "Pan the node canvas", "Mueve el lienzo de nodos"},
        {K, NODES, "Mouse wheel", "Zoom the node canvas around the pointer",
         "Acerca o aleja el lienzo de nodos alrededor del puntero"},
        kGap,

        // ---- Adding boxes ----
        {H, NONE, "", "ADDING BOXES", "AGREGAR CAJAS"},
        {P, NODES, "", "Also NODES only; IMPORT (4) is the browsable way to add shaders.",
         "También solo en NODES; IMPORT (4) es la forma de explorar y agregar shaders."},
        {K, NODES, "c", "Camera input", "Entrada de cámara"},
        {K, NODES, "i", "Frame difference", "Diferencia entre cuadros"},
        {K, NODES, "b", "Paint canvas: draw by hand, animate cel by cel",
         "Lienzo de dibujo: dibuja a mano, anima celda a celda"},
        {K, NODES, "n", "NDI receiver: senders on this machine only", "Receptor NDI: solo emisores de esta máquina"},
        {K, NODES, "h", "Spout input: senders on this machine only", "Entrada Spout: solo emisores de esta máquina"},
        {K, NODES, "Shift+C", "Kinect V2 input. There is no Kinect driver here: the box says NO DRIVER",
         "Entrada Kinect V2. Aquí no hay controlador de Kinect: la caja lo indica"},
        {K, NODES, "Shift+D", "Camera depth: pseudo-depth from an ordinary camera",
         "Profundidad de cámara: pseudo-profundidad a partir de una cámara común"},
        {K, NODES, "Shift+P", "PointerCloud: Kinect V2 point cloud (no Kinect driver here)",
         "PointerCloud: nube de puntos de Kinect V2 (aquí no hay controlador de Kinect)"},
        kGap,

        // ---- Paint canvas editor ----
        {H, NONE, "", "PAINT CANVAS EDITOR", "EDITOR DEL LIENZO DE DIBUJO"},
        {P, PAINT, "",
         "Add a paint box with b, select it and press PAINT in the inspector header; the keys below work only while "
         "that panel is open.",
         "Agrega una caja de dibujo con b, selecciónala y pulsa PAINT en la cabecera del inspector; estas teclas solo "
         "funcionan con ese panel abierto."},
        {K, PAINT, "b / e", "Brush / eraser", "Pincel / borrador"},
        {K, PAINT, "y",
         "Cycles drawing symmetry: off, mirrored across the vertical axis, the horizontal one, or both. Every stroke "
         "commits its mirrors as real strokes",
         "Alterna la simetría: apagada, espejo sobre el eje vertical, el horizontal o ambos. Cada trazo guarda sus "
         "reflejos como trazos reales"},
        {K, PAINT, "l / r / o", "Line / rectangle / ellipse", "Línea / rectángulo / elipse"},
        {K, PAINT, "p", "Pen: draw an open sweep and it closes to its start point and fills on release",
         "Pluma: dibuja un trazo abierto; al soltar se cierra en su punto de inicio y se rellena"},
        {K, PAINT, "g", "Fill: click a region to flood it. The size slider becomes the tolerance while this tool is selected",
         "Relleno: haz clic en una región para inundarla. El control de tamaño pasa a ser la tolerancia con esta "
         "herramienta"},
        {K, PAINT, "s / m",
         "Free / rectangular selection: clips without deforming; Shift adds and Alt subtracts. Drag to move, use the "
         "top handle to rotate or corners to scale. DEL removes it and D duplicates it",
         "Selección libre / rectangular: recorta sin deformar; Shift suma y Alt resta. Arrastra para mover, usa el "
         "tirador superior para rotar o las esquinas para escalar. DEL la borra y D la duplica"},
        {K, PAINT, "Ctrl/Cmd+A", "Select the whole active layer. Enter confirms and Esc deselects",
         "Selecciona toda la capa activa. Enter confirma y Esc deselecciona"},
        {K, PAINT, "Ctrl/Cmd+C / X / V", "Copy, cut and paste the selection, including between layers and cels",
         "Copia, corta y pega la selección, también entre capas y celdas"},
        {K, PAINT, "Arrows / Shift",
         "Move a selection by 1 or 10 pixels. Shift also constrains dragging, snaps rotation to 15 degrees and scale "
         "to 10%",
         "Mueve una selección 1 o 10 píxeles. Shift también restringe el arrastre, ajusta la rotación a 15 grados y la "
         "escala al 10%"},
        {K, PAINT, "H / Shift+H", "Flip the selection horizontally / vertically",
         "Voltea la selección horizontal / verticalmente"},
        {K, PAINT, "Alt+right click",
         "Eyedropper: samples the colour under the cursor without leaving the tool you are holding",
         "Cuentagotas: toma el color bajo el cursor sin dejar la herramienta que tienes"},
        {K, PAINT, "Hex",
         "The field at the bottom of the colour picker takes #RGB, #RRGGBB or #RRGGBBAA. Enter applies, Esc cancels, "
         "and it shows the current colour when not being edited",
         "El campo al pie del selector de color acepta #RGB, #RRGGBB o #RRGGBBAA. Enter aplica, Esc cancela y muestra "
         "el color actual cuando no se edita"},
        {K, PAINT, "[ / ]", "Brush size down / up", "Achica / agranda el pincel"},
        {K, PAINT, "Brush property",
         "Click the SIZE label to choose size, opacity, hardness or stabilizer. Stylus/touch pressure controls point "
         "width when the backend provides it",
         "Haz clic en la etiqueta SIZE para elegir tamaño, opacidad, dureza o estabilizador. La presión del lápiz o "
         "del toque controla el ancho cuando el sistema la da"},
        {K, PAINT, "Ctrl/Cmd+Z", "Undo. Add Shift to redo", "Deshace. Con Shift rehace"},
        {K, PAINT, "Ctrl/Cmd+J / Ctrl/Cmd+E",
         "Duplicate the active layer / merge it down (normal, opaque, visible, unlocked layers)",
         "Duplica la capa activa / la combina con la de abajo (capas normales, opacas, visibles y sin bloqueo)"},
        {K, PAINT, "Layer N/M/S/+",
         "Cycle Normal, Multiply, Screen and Add blend modes. The lock prevents drawing and destructive edits",
         "Alterna los modos de fusión Normal, Multiplicar, Trama y Suma. El candado impide dibujar y las ediciones "
         "destructivas"},
        {K, PAINT, "Ctrl/Cmd+Shift+P", "Export the current cel as PNG", "Exporta la celda actual como PNG"},
        {K, PAINT, "Ctrl/Cmd+Alt+P", "Export every cel as a numbered PNG sequence",
         "Exporta cada celda como una secuencia PNG numerada"},
        {K, PAINT, "Ctrl/Cmd+Shift+G", "Export an animated GIF using FPS and each cel's hold duration",
         "Exporta un GIF animado con los FPS y la duración de cada celda"},
        {K, PAINT, ", / .", "Previous / next cel", "Celda anterior / siguiente"},
        {K, PAINT, "Space", "Play or pause the animation", "Reproduce o pausa la animación"},
        {K, PAINT, "Direction",
         "The arrow in the transport row plays forwards or backwards. Ping-pong flips it as it bounces; changing the "
         "playback mode restores the direction you chose",
         "La flecha de la fila de transporte reproduce hacia adelante o hacia atrás. Ping-pong la invierte al rebotar; "
         "cambiar el modo de reproducción devuelve la dirección elegida"},
        {K, PAINT, "n / d", "New cel / duplicate the current cel", "Celda nueva / duplica la celda actual"},
        {K, PAINT, "Del", "Delete the current cel, never the box", "Borra la celda actual, nunca la caja"},
        {K, PAINT, "- / =", "Shorten or lengthen how long this cel is held",
         "Acorta o alarga cuánto dura esta celda"},
        {K, PAINT, "Shift+O", "Cycle the onion skin range", "Alterna el rango de papel cebolla"},
        {K, PAINT, "< / >", "Select the layer below / above", "Selecciona la capa de abajo / de arriba"},
        {K, PAINT, "Double click", "On a layer's name, rename it. Enter applies, Esc cancels",
         "Sobre el nombre de una capa, la renombra. Enter aplica, Esc cancela"},
        {K, PAINT, "Timeline",
         "Rows are layers and columns are frames. Click a cell to select that frame and that layer; a filled marker "
         "means the layer has strokes there. All layers always share the same frames",
         "Las filas son capas y las columnas son cuadros. Haz clic en una celda para elegir ese cuadro y esa capa; un "
         "marcador lleno indica que la capa tiene trazos allí. Todas las capas comparten siempre los mismos cuadros"},
        {K, PAINT, "Timeline blocks",
         "Click selects one cell. Shift+click selects a rectangular range; Ctrl+click (Windows/Linux) or Cmd+click "
         "(macOS) toggles individual cells. Drag a selected block to move it to empty cells. Ctrl/Cmd+C, X and V copy, "
         "cut and paste; D duplicates and Del/Backspace clears the block. Each block operation is one Undo step",
         "Un clic elige una celda. Shift+clic elige un rango rectangular; Ctrl+clic (Windows/Linux) o Cmd+clic (macOS) "
         "alterna celdas sueltas. Arrastra un bloque elegido para moverlo a celdas vacías. Ctrl/Cmd+C, X y V copian, "
         "cortan y pegan; D duplica y Del/Backspace vacía el bloque. Cada operación de bloque es un paso de deshacer"},
        {K, PAINT, "Drag",
         "A frame number reorders frames, a layer row reorders layers. The wheel scrolls frames over the grid and "
         "layers over the left gutter",
         "Un número de cuadro reordena cuadros, una fila de capa reordena capas. La rueda desplaza cuadros sobre la "
         "grilla y capas sobre el margen izquierdo"},
        {K, PAINT, "BG",
         "Marks a layer as the background: it is drawn from one shared set of strokes on EVERY frame, so a static "
         "backdrop is drawn once instead of copied onto each frame. Its row shows as a single band rather than "
         "per-frame markers",
         "Marca una capa como fondo: se dibuja con un único juego de trazos compartido en CADA cuadro, así un fondo "
         "fijo se dibuja una vez en lugar de copiarse en cada cuadro. Su fila se ve como una sola banda y no con "
         "marcadores por cuadro"},
        {K, PAINT, "Ctrl/Cmd+Alt+G", "Export every frame as one sprite sheet, laid out in a roughly square grid",
         "Exporta todos los cuadros como una hoja de sprites, en una grilla casi cuadrada"},
        {K, PAINT, "?", "This list. Esc closes it, Esc again closes the panel",
         "Esta lista. Esc la cierra y otro Esc cierra el panel"},
        {K, PAINT, "DEL / BACKSPACE", "Clears the current cel, or deletes selected strokes if a selection is active",
         "Vacía la celda actual, o borra los trazos seleccionados si hay una selección"},
        {K, PAINT, "Shift + DEL", "Deletes the current frame from the timeline",
         "Borra el cuadro actual de la línea de tiempo"},
        {K, PAINT, "Right click", "On a palette swatch, removes it from the palette",
         "Sobre una muestra de la paleta, la quita de la paleta"},
        {K, PAINT, "ONION",
         "A click keeps both sides of the onion range in step. Shift+click changes only the frames BEFORE, Alt+click "
         "only the ones after",
         "Un clic mueve juntos los dos lados del papel cebolla. Shift+clic cambia solo los cuadros ANTERIORES, "
         "Alt+clic solo los siguientes"},
        {K, PAINT, "Bucket",
         "A fill stores the region it covered, not the click that made it - so it can be selected, moved and "
         "transformed like any other mark, and it does not change when something under it is edited",
         "Un relleno guarda la región que cubrió, no el clic que lo hizo: se puede seleccionar, mover y transformar "
         "como cualquier otro trazo, y no cambia cuando se edita algo debajo"},
        {K, PAINT, "Export",
         "The page icon in the panel header opens the export options: a resolution multiplier, whether to export the "
         "whole document or only the transport's IN/OUT range, and the sprite sheet",
         "El icono de página en la cabecera del panel abre las opciones de exportación: un multiplicador de "
         "resolución, si exportar todo el documento o solo el rango IN/OUT del transporte, y la hoja de sprites"},
        {K, PAINT, "Palette",
         "Click the colour swatch to open the picker, then + to save the current colour. The palette is kept in "
         "data/paint_palette.xml and survives restarts",
         "Haz clic en la muestra de color para abrir el selector y luego en + para guardar el color actual. La paleta "
         "se guarda en data/paint_palette.xml y sobrevive a los reinicios"},
        {K, PAINT, "Ctrl+drag", "Pan the canvas. Middle drag does the same, scroll to zoom",
         "Mueve el lienzo. Arrastrar con el botón central hace lo mismo; la rueda acerca y aleja"},
        {P, PAINT, "",
         "The texture input of a paint box is a tracing reference shown in the editor, never part of the box output.",
         "La entrada de textura de una caja de dibujo es una referencia para calcar que se ve en el editor y nunca "
         "forma parte de la salida de la caja."},
        kGap,

        // ---- Import ----
        {H, NONE, "", "IMPORT: SHADER BROWSER", "IMPORT: NAVEGADOR DE SHADERS"},
        {P, IMPORT, "",
         "Press 4. The search field takes focus straight away, so letter shortcuts are off until you press ESC.",
         "Pulsa 4. El campo de búsqueda toma el foco de inmediato, así que los atajos de letras quedan apagados hasta "
         "que pulses ESC."},
        {K, IMPORT, "Type", "Filter the shader list", "Filtra la lista de shaders"},
        {K, IMPORT, "Up / Down", "Move the selection", "Mueve la selección"},
        {K, IMPORT, "Enter", "Load the selected shader as a box. Double-click does the same",
         "Carga el shader seleccionado como caja. El doble clic hace lo mismo"},
        {K, IMPORT, "Star icon", "Mark a favourite. Favourites are kept in data/shader_favorites.xml",
         "Marca un favorito. Los favoritos se guardan en data/shader_favorites.xml"},
        {K, IMPORT, "MOVE MIDI", "Bind a MIDI control that adds this shader, without opening the MIDI screen",
         "Asigna un control MIDI que agrega este shader, sin abrir la pantalla MIDI"},
        kGap,

        // ---- Shader editor ----
        {H, NONE, "", "SHADER EDITOR", "EDITOR DE SHADERS"},
        {P, EDITOR, "", "Press 5 or the EDITOR tab to edit the selected shader; open files appear as tabs.",
         "Pulsa 5 o la pestaña EDITOR para editar el shader seleccionado; los archivos abiertos aparecen como "
         "pestañas."},
        {K, EDITOR, "Ctrl+S", "Save the shader file. This does NOT save the session",
         "Guarda el archivo del shader. NO guarda la sesión"},
        {K, EDITOR, "Ctrl+C / X / V / A", "Copy, cut, paste, and select all inside the text",
         "Copia, corta, pega y selecciona todo dentro del texto"},
        {K, EDITOR, "Home / End", "Start and end of the line. PageUp and PageDown scroll",
         "Inicio y fin de la línea. RePág y AvPág desplazan"},
        {K, EDITOR, "Shift + arrows", "Select text", "Selecciona texto"},
        {K, NODES, "r", "Back on NODES, select the box and reload its shader to see your changes",
         "De vuelta en NODES, selecciona la caja y recarga su shader para ver los cambios"},
        kGap,

        // ---- MIDI ----
        {H, NONE, "", "MIDI MAPPING", "MAPEO MIDI"},
        {P, MIDI, "",
         "Press 6 or the MIDI tab. Bindings are saved per device, so two controllers keep separate maps.",
         "Pulsa 6 o la pestaña MIDI. Las asignaciones se guardan por dispositivo, así dos controladores tienen mapas "
         "separados."},
        {K, MIDI, "Key bind map on/off", "Master switch for mapping mode. While it is on a badge shows in the top bar",
         "Interruptor general del modo de asignación. Mientras está encendido se ve una insignia en la barra superior"},
        {K, MIDI, "Learn", "Arm a row, then move a MIDI control to bind it",
         "Arma una fila y luego mueve un control MIDI para asignarlo"},
        {P, MIDI, "",
         "Binding a control that is already bound asks Replace, Keep both or Cancel; Keep both fires every binding on "
         "the key.",
         "Asignar un control que ya está asignado pregunta Reemplazar, Conservar ambos o Cancelar; Conservar ambos "
         "dispara todas las asignaciones de esa tecla."},
        {K, MIDI, "Target box + Action",
         "Build a custom bind: pick a box, an action, and for Parameter also which parameter",
         "Crea una asignación propia: elige una caja, una acción y, para Parameter, también el parámetro"},
        {K, MIDI, "Rescan devices", "Pick up a controller that was plugged in after startup",
         "Detecta un controlador conectado después de iniciar"},
        {P, MIDI, "",
         "Global actions: next and previous box, set active, toggle gallery mode, BPM tap. Gallery mode is reachable "
         "only from a MIDI binding.",
         "Acciones globales: caja siguiente y anterior, activar, alternar el modo galería, tap de BPM. El modo galería "
         "solo se alcanza desde una asignación MIDI."},
        {P, MIDI, "", "With mapping mode on, clicking a box button or an inspector slider arms it.",
         "Con el modo de asignación encendido, un clic en un botón de caja o en un deslizador del inspector lo arma."},
        kGap,

        // ---- Cue and projection mapping ----
        {H, NONE, "", "CUE AND PROJECTION MAPPING", "CUE Y MAPEO DE PROYECCION"},
        {P, NONE, "",
         "Cue stages a box before it goes live: the cue panel shows it in amber while the output keeps running.",
         "El cue prepara una caja antes de salir al aire: el panel de cue la muestra en ámbar mientras la salida sigue "
         "funcionando."},
        {K, NONE, "CUE / z", "Open the cue panel and cue the selected box",
         "Abre el panel de cue y pone en cue la caja seleccionada"},
        {K, NONE, "MAP", "Projection mapping editor. Needs a mapping shader selected first",
         "Editor de mapeo de proyección. Primero hay que seleccionar un shader de mapeo"},
        {P, NONE, "",
         "In the mapping editor the corners are dragged to fit the surface; buttons show borders, points and the "
         "curved grid.",
         "En el editor de mapeo las esquinas se arrastran para ajustarse a la superficie; los botones muestran bordes, "
         "puntos y la grilla curva."},
        {K, NONE, "Mask pen",
         "Click to add points, click the first point to close, click a closed edge to insert a point, and right-click "
         "a point to delete it",
         "Haz clic para agregar puntos, clic en el primer punto para cerrar, clic en un borde cerrado para insertar un "
         "punto y clic derecho en un punto para borrarlo"},
        {K, NONE, "New Shape (+)",
         "After closing the selected mask, start another independent mask shape on the same texture layer",
         "Tras cerrar la máscara seleccionada, empieza otra forma de máscara independiente en la misma capa de "
         "textura"},
        {K, NONE, "MOVE target icons",
         "The highlighted Mesh or Pen icon shows whether MOVE targets the surface or masks. Click either icon while "
         "moving to switch target",
         "El icono Mesh o Pen resaltado muestra si MOVE actúa sobre la superficie o sobre las máscaras. Haz clic en "
         "cualquiera de los dos mientras mueves para cambiar de objetivo"},
        {K, NONE, "Mask selection",
         "Click a mask to select it, Shift-click to toggle it, or drag empty space for a marquee; Shift-marquee adds "
         "masks",
         "Haz clic en una máscara para seleccionarla, Shift-clic para alternarla, o arrastra en un espacio vacío para "
         "un recuadro; Shift-recuadro suma máscaras"},
        {K, NONE, "Mask transform",
         "Drag inside a selected mask to move the group, use corners to scale uniformly, or the curved handle to "
         "rotate; Shift snaps rotation to 15 degrees",
         "Arrastra dentro de una máscara seleccionada para mover el grupo, usa las esquinas para escalar por igual o "
         "el tirador curvo para rotar; Shift ajusta la rotación a 15 grados"},
        {K, NONE, "Mapping wheel", "Zoom the advanced-mapping preview around the pointer from 100% to 1600%",
         "Acerca la vista previa del mapeo avanzado alrededor del puntero, del 100% al 1600%"},
        {K, NONE, "Right drag / Middle drag",
         "Pan the mapping preview in any tool without changing geometry. A stationary right-click on a Pen point "
         "deletes it",
         "Mueve la vista previa del mapeo con cualquier herramienta sin cambiar la geometría. Un clic derecho quieto "
         "sobre un punto de Pen lo borra"},
        {K, NONE, "Zoom %", "Click the percentage in the mapping header to fit and center the preview",
         "Haz clic en el porcentaje de la cabecera del mapeo para encajar y centrar la vista previa"},
        kGap,

        // ---- Settings and output ----
        {H, NONE, "", "SETTINGS AND OUTPUT", "CONFIGURACION Y SALIDA"},
        {P, SETTINGS, "",
         "Press 2. It holds the OSC ports and IP, the render size, BPM with AUTOTAP, the Spout and NDI toggles (shared "
         "with programs on this machine only) and the default compo.",
         "Pulsa 2. Contiene los puertos e IP de OSC, el tamaño de render, el BPM con AUTOTAP, los interruptores de "
         "Spout y NDI (compartidos solo con programas de esta máquina) y la compo por defecto."},
        {K, SETTINGS, "Live outputs",
         "Add an output per screen, choose its monitor and source, and crop it",
         "Agrega una salida por pantalla, elige su monitor y su fuente, y recórtala"},
        {K, SETTINGS, "Fullscreen",
         "WINDOW / FULLSCREEN on each live output. This replaced the old global f shortcut",
         "WINDOW / FULLSCREEN en cada salida en vivo. Reemplaza el viejo atajo global f"},
        {K, SETTINGS, "Screen wall", "Lay several outputs out as a wall, by grid or by measured positions in mm",
         "Dispone varias salidas como una pared, en grilla o por posiciones medidas en mm"},
        {K, SETTINGS, "Tab / Shift+Tab", "Move between fields while editing a live output or wall split",
         "Pasa de un campo a otro al editar una salida en vivo o la división de la pared"},
        kGap,

        // ---- OSC ----
        {H, NONE, "", "OSC", "OSC"},
        {P, NONE, "",
         "Incoming messages use the address shown below plus one numeric argument. Commands that do not use the value "
         "still require a numeric argument.",
         "Los mensajes entrantes usan la dirección de abajo más un argumento numérico. Los comandos que no usan el "
         "valor también lo necesitan."},
        {K, NONE, "/load/<file>", "Load savefiles/<file>; the numeric argument is ignored",
         "Carga savefiles/<file>; el argumento numérico se ignora"},
        {K, NONE, "/setactiverender", "Argument: box index to make active in the current graph",
         "Argumento: índice de la caja que pasa a ser activa en el grafo actual"},
        {K, NONE, "/nextshader", "Select the next box", "Selecciona la caja siguiente"},
        {K, NONE, "/prevshader", "Select the previous box", "Selecciona la caja anterior"},
        {K, NONE, "/setactiveshader", "Make the currently selected box active",
         "Activa la caja seleccionada"},
        {K, NONE, "/nextshader_gallerymode", "Select and activate the next box",
         "Selecciona y activa la caja siguiente"},
        {K, NONE, "/prevshader_gallerymode", "Select and activate the previous box",
         "Selecciona y activa la caja anterior"},
        {K, NONE, "/setactivecycle", "Toggle sequence/gallery mode", "Alterna el modo secuencia/galería"},
        {K, NONE, "/disablegallerymode", "Disable gallery mode and enable every box",
         "Desactiva el modo galería y enciende todas las cajas"},
        {K, NONE, "/setdurationgalleryms", "Argument: gallery duration in milliseconds",
         "Argumento: duración de la galería en milisegundos"},
        {K, NONE, "/addmirrorsquad", "Add the mirrorquad shader box", "Agrega la caja de shader mirrorquad"},
        {K, NONE, "/<box>/<parameter>",
         "Argument: native value for a named float parameter; use /<box>/onoff for its power state",
         "Argumento: valor nativo para un parámetro float por nombre; usa /<box>/onoff para encenderla o apagarla"},
        {K, NONE, "/openguinumber/paramN",
         "Argument: value for parameter N (one or two digits after five letters, e.g. param3) of the open inspector",
         "Argumento: valor del parámetro N (una o dos cifras tras cinco letras, p. ej. param3) del inspector abierto"},
        kGap,

        // ---- Global shader uniforms ----
        {H, NONE, "", "GLOBAL SHADER UNIFORMS", "UNIFORMES GLOBALES DE SHADER"},
        {P, NONE, "", "Declare any of these in a .frag and Morvane fills it in every frame.",
         "Declara cualquiera de estos en un .frag y Morvane lo completa en cada cuadro."},
        {K, NONE, "uniform float time;", "Seconds since the app started", "Segundos desde que arrancó el programa"},
        {K, NONE, "uniform vec2 resolution;", "Render size in pixels", "Tamaño de render en píxeles"},
        {K, NONE, "uniform float bpm;", "Global BPM, shared with AUTOTAP and BPM tap",
         "BPM global, compartido con AUTOTAP y el tap de BPM"},
        {K, NONE, "uniform vec4 mouse;", "Normalized main-window mouse; xy are current and zw store the last click",
         "Ratón normalizado de la ventana principal; xy es el actual y zw guarda el último clic"},
        {K, NONE, "uniform vec2 window_mouse;",
         "Legacy normalized render-window mouse value; display-only live outputs no longer update it",
         "Valor heredado del ratón normalizado de la ventana de render; las salidas en vivo ya no lo actualizan"},
        {K, NONE, "uniform int globalframeNum;", "Frames since the app started",
         "Cuadros desde que arrancó el programa"},
        {K, NONE, "uniform int boxframeNum;", "Frames since this box started", "Cuadros desde que arrancó esta caja"},
        {K, NONE, "uniform sampler2D feedback;", "This box's previous frame, for feedback effects",
         "El cuadro anterior de esta caja, para efectos de realimentación"},
        kGap,

        // ---- Audio ----
        {H, NONE, "", "AUDIO", "AUDIO"},
        {P, SETTINGS, "",
         "Turn the audio input on in SETTINGS and pick a device; the meter there shows what is heard.",
         "Enciende la entrada de audio en SETTINGS y elige un dispositivo; el medidor de allí muestra lo que se oye."},
        {P, SETTINGS, "",
         "MIX, LEFT or RIGHT for stereo interfaces; AUTO GAIN adapts to program level; CALIBRATE listens for three "
         "seconds to learn the noise floor.",
         "MIX, LEFT o RIGHT para interfaces estéreo; AUTO GAIN se adapta al nivel del programa; CALIBRATE escucha tres "
         "segundos para aprender el piso de ruido."},
        {P, NONE, "",
         "The audio button on any slider makes the parameter follow the sound; the chip next to it picks the source, "
         "and the slider's range handles set how far it travels.",
         "El botón de audio de cualquier deslizador hace que el parámetro siga al sonido; la ficha de al lado elige la "
         "fuente y los tiradores de rango del deslizador fijan cuánto recorre."},
        {P, NONE, "",
         "SHAPE opens amount, normal/invert polarity, threshold, curve, attack and release; envelope times are "
         "milliseconds and independent of the frame rate.",
         "SHAPE abre cantidad, polaridad normal/invertida, umbral, curva, ataque y liberación; los tiempos de la "
         "envolvente son milisegundos y no dependen de los cuadros por segundo."},
        {K, NONE, "LOW MID HGH", "Frequency bands", "Bandas de frecuencia"},
        {K, NONE, "KIK SNR", "Kick and snare hits", "Golpes de bombo y caja"},
        {K, NONE, "LBAS HMID", "Blends: low+kick, high+snare. Steadier drivers than a band alone",
         "Mezclas: graves+bombo, agudos+caja. Más estables que una banda sola"},
        {K, NONE, "LVL", "Overall level", "Nivel general"},
        {K, NONE, "TRGk TRGs", "Trigger: a pulse on the counted beat", "Disparo: un pulso en el golpe contado"},
        {K, NONE, "EXPk EXPs", "Express: holds the value until the next count",
         "Expresión: mantiene el valor hasta la próxima cuenta"},
        {K, NONE, "LOGk LOGs", "Logic: a toggle that flips on the counted beat",
         "Lógica: un interruptor que cambia en el golpe contado"},
        {P, NONE, "",
         "For the three rhythm shapes a second chip picks how often they fire: every 1, 2, 4, 8 or 16 hits.",
         "Para las tres formas rítmicas una segunda ficha elige cada cuánto se disparan: cada 1, 2, 4, 8 o 16 golpes."},
        {P, NONE, "", "A parameter following audio ignores MIDI, exactly as BPM sync does.",
         "Un parámetro que sigue al audio ignora el MIDI, igual que con la sincronía de BPM."},
        kGap,
        {K, NONE, "uniform vec4 audio_bands;", "x low, y mid, z high, w level", "x graves, y medios, z agudos, w nivel"},
        {K, NONE, "uniform vec4 audio_hits;", "x kick, y snare, z low+kick, w high+snare",
         "x bombo, y caja, z graves+bombo, w agudos+caja"},
        {K, NONE, "uniform float audio_trigger;", "Pulse on the counted beat, division set in SETTINGS",
         "Pulso en el golpe contado, división fijada en SETTINGS"},
        {K, NONE, "uniform float audio_express;", "Held value until the next counted beat",
         "Valor mantenido hasta el próximo golpe contado"},
        {K, NONE, "uniform float audio_logic;", "Toggle that flips on the counted beat",
         "Interruptor que cambia en el golpe contado"},
        {K, NONE, "uniform vec4 audio_onsets;",
         "x kick trigger, y snare trigger, z kick logic, w snare logic; normalized 0..1",
         "x disparo de bombo, y disparo de caja, z lógica de bombo, w lógica de caja; normalizado 0..1"},
        {K, NONE, "uniform vec4 audio_rhythm;",
         "x beat phase 0..1, y beat pulse 0/1, z detected BPM, w confidence 0..1",
         "x fase del pulso 0..1, y pulso 0/1, z BPM detectado, w confianza 0..1"},
        {K, NONE, "uniform vec4 audio_spectrum0..3;", "Sixteen normalized log-frequency bins, four bins per vec4",
         "Dieciséis bandas normalizadas en frecuencia logarítmica, cuatro por vec4"},
    };
}

}  // namespace

// Gives access to the one table of the program. It is built on the first call and later calls cost
// no more than a check. The reference stays valid until static objects are destroyed at exit, and
// the table cannot be changed through it, so a caller may hold on to it between frames. There is
// no language parameter because each row carries both texts: a language switch needs a new call of
// layoutHelpRows, for the wrapping differs, but not a new table.
const std::vector<HelpRow>& helpRows() {
    // A function-local static: its first initialisation is safe against
    // concurrent first calls.
    static const std::vector<HelpRow> rows = buildRows();
    return rows;
}

// The label of a tag, the same in both languages, just as the Spanish texts keep the screen names
// untranslated. The pointer refers to a string literal, so it stays valid for the whole run and
// must not be freed. It must never be null either: layoutHelpRows reads the first character
// without a check to decide whether a KeyRow gives up 62 px for its tag.
const char* helpTagName(HelpTag tag) {
    // There is no default case, so compilers that check switches over enums can point out a tag
    // added without a label. If that is overlooked, the new tag falls through to the final return
    // and is treated like None.
    switch (tag) {
        case HelpTag::NODES: return "NODES";
        case HelpTag::PAINT: return "PAINT";
        case HelpTag::IMPORT: return "IMPORT";
        case HelpTag::EDITOR: return "EDITOR";
        case HelpTag::MIDI: return "MIDI";
        // The longest of the labels, with eight letters. The 62 px that layoutHelpRows takes off
        // the description are a fixed number and not measured from this text, so a longer label
        // would need that number raised too.
        case HelpTag::SETTINGS: return "SETTINGS";
        // Leaves the switch instead of returning, so that None and a value outside the enum end at
        // the same return and every path yields a string.
        case HelpTag::None: break;
    }
    return "";
}
