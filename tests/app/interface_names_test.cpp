// The public member functions the canvas and the application are known by.
// Their state may move into objects of its own, but each of these names stays
// declared on its class, as the body or as a one-line forwarder: a
// using-declaration of a name the class no longer has does not compile, so
// this file is the check and the test below only reports it.
#include <gtest/gtest.h>

#include "app/ofApp.h"
#include "graph/RKboxgroup.h"

namespace {

// A using-declaration looks its name up in RKboxgroup and the bases of RKboxgroup, and needs
// access to every overload it finds. Making a listed member private therefore breaks the build
// just as removing it does, while a protected one still compiles, because this struct derives from
// the class. Only the name is held: a changed parameter list, return type or constness passes here
// and shows up at the callers instead. One entry covers all overloads of a name, and repeating an
// entry in the same class is an error, which the alphabetical order, capitals before small
// letters, makes easy to avoid.
struct CanvasNames : RKboxgroup {
    using RKboxgroup::activeGraphHistory; using RKboxgroup::addBox;
    using RKboxgroup::addBoxAtMouse; using RKboxgroup::applyActiveRenderStep; using RKboxgroup::applyCue;
    using RKboxgroup::applyCueDraftLinks; using RKboxgroup::applyCueDrafts; using RKboxgroup::applyInputLinkStep;
    using RKboxgroup::applyPickerColour; using RKboxgroup::beginCue; using RKboxgroup::beginMappingGesture;
    using RKboxgroup::beginMoveGesture; using RKboxgroup::beginPaintStroke; using RKboxgroup::beginParamGesture;
    using RKboxgroup::beginStateGesture; using RKboxgroup::beginTransitionMorph; using RKboxgroup::breadcrumbPressed;
    using RKboxgroup::buildRenderSchedule; using RKboxgroup::canMapBox; using RKboxgroup::canSpacePan;
    using RKboxgroup::cancelHexEntry; using RKboxgroup::cancelLayerRename; using RKboxgroup::cancelNameEdit;
    using RKboxgroup::canvasKeyPressed; using RKboxgroup::captureRangeLimitKey; using RKboxgroup::capturesKeyboard;
    using RKboxgroup::clampCuePanel; using RKboxgroup::clampMappingPanel; using RKboxgroup::clampMappingView;
    using RKboxgroup::clampPaintPanel; using RKboxgroup::clampPaintTimelineScroll; using RKboxgroup::clampPaintView;
    using RKboxgroup::clear; using RKboxgroup::clearCue; using RKboxgroup::clearCueChange;
    using RKboxgroup::clearCueDrafts; using RKboxgroup::clearMultiSelection; using RKboxgroup::clearPaintSelection;
    using RKboxgroup::clearSelection; using RKboxgroup::clearTransitionMorph; using RKboxgroup::closeMappingEditor;
    using RKboxgroup::closePaintEditor; using RKboxgroup::closePaintHelp;
    using RKboxgroup::collectNestedActiveIndices; using RKboxgroup::collectNestedLinkSnapshots;
    using RKboxgroup::collectOutputSources; using RKboxgroup::commitBrushStroke; using RKboxgroup::commitHexEntry;
    using RKboxgroup::commitLayerRename; using RKboxgroup::commitMappingGesture; using RKboxgroup::commitMoveGesture;
    using RKboxgroup::commitNameEdit; using RKboxgroup::commitParamGesture; using RKboxgroup::commitStateGesture;
    using RKboxgroup::copyCelRange; using RKboxgroup::copyInputLinksByName; using RKboxgroup::copyParamValuesByName;
    using RKboxgroup::copyPresetState; using RKboxgroup::copySelectedBoxes; using RKboxgroup::createBoxForPath;
    using RKboxgroup::cueChangeSummary; using RKboxgroup::cuePanelMouseDragged;
    using RKboxgroup::cuePanelMousePressed; using RKboxgroup::cuePanelMouseReleased;
    using RKboxgroup::currentGroupContext; using RKboxgroup::deleteBoxAt; using RKboxgroup::deleteBoxInCue;
    using RKboxgroup::deleteMultiSelection; using RKboxgroup::deleteSelectedBoxes;
    using RKboxgroup::deleteSelectedStrokes; using RKboxgroup::detachBox; using RKboxgroup::discardGraphEntry;
    using RKboxgroup::dragColourPicker; using RKboxgroup::drawCuePanel; using RKboxgroup::drawGraphEditor;
    using RKboxgroup::drawGroupBreadcrumb; using RKboxgroup::drawInputsPanel; using RKboxgroup::drawInspector;
    using RKboxgroup::drawLinks; using RKboxgroup::drawMainOutput; using RKboxgroup::drawMappingBordersInOutput;
    using RKboxgroup::drawMappingEditor; using RKboxgroup::drawMappingOverlay; using RKboxgroup::drawMappingPanel;
    using RKboxgroup::drawMediaTransport; using RKboxgroup::drawOutputSource; using RKboxgroup::drawPaintCanvas;
    using RKboxgroup::drawPaintEditor; using RKboxgroup::drawPaintExportPopup; using RKboxgroup::drawPaintPalette;
    using RKboxgroup::drawPaintShortcutHelp; using RKboxgroup::drawPaintTimeline;
    using RKboxgroup::drawPaintToolPanel; using RKboxgroup::drawPaintTransport; using RKboxgroup::drawRenderOutput;
    using RKboxgroup::drawRenderOutputFull; using RKboxgroup::drawTexturePanel;
    using RKboxgroup::drawTransportTimeField; using RKboxgroup::duplicateSelection; using RKboxgroup::editedPaintBox;
    using RKboxgroup::editorMouseDragged; using RKboxgroup::editorMousePressed; using RKboxgroup::editorMouseReleased;
    using RKboxgroup::ensureLevelViews; using RKboxgroup::ensureUniqueUids; using RKboxgroup::enterChildGroup;
    using RKboxgroup::enterHistoryContext; using RKboxgroup::exportPaint; using RKboxgroup::extendPaintStroke;
    using RKboxgroup::findBoxByUid; using RKboxgroup::findBoxIndexByName; using RKboxgroup::findCornerParams;
    using RKboxgroup::findCueDraft; using RKboxgroup::findCueDraftIndex; using RKboxgroup::findCueListBoxIndexByName;
    using RKboxgroup::finishHistoryStep; using RKboxgroup::flipSelection; using RKboxgroup::getActiveDraftPreset;
    using RKboxgroup::getActivePreset; using RKboxgroup::getActiveRenderFbo;
    using RKboxgroup::getAdvancedMappingTitleButtonRect; using RKboxgroup::getAdvancedMappingToolRect;
    using RKboxgroup::getBoxByName; using RKboxgroup::getBoxCount; using RKboxgroup::getBoxFboSizeByUid;
    using RKboxgroup::getBoxNames; using RKboxgroup::getCornerValues; using RKboxgroup::getCueChangeFlags;
    using RKboxgroup::getCueChangedIndices; using RKboxgroup::getCueListBox; using RKboxgroup::getCueListSize;
    using RKboxgroup::getCuePanelRect; using RKboxgroup::getCuePreviewBox; using RKboxgroup::getCuePreviewRect;
    using RKboxgroup::getCurrentBoxCount; using RKboxgroup::getCurrentBoxes; using RKboxgroup::getFocusedRootIndex;
    using RKboxgroup::getGalleryDurationMs; using RKboxgroup::getInspectorParams; using RKboxgroup::getInspectorRect;
    using RKboxgroup::getMappingBox; using RKboxgroup::getMappingPanelBounds; using RKboxgroup::getMappingPanelRect;
    using RKboxgroup::getMappingPreviewRect; using RKboxgroup::getMappingShaderBox;
    using RKboxgroup::getMappingTitleButtonRect; using RKboxgroup::getMoveTargetBounds;
    using RKboxgroup::getMoveTargetHandlePos; using RKboxgroup::getParamDisplayOrder;
    using RKboxgroup::getPresetIndices; using RKboxgroup::getRootBoxOrDraft; using RKboxgroup::getSelectedBox;
    using RKboxgroup::getSelectedBoxParam; using RKboxgroup::getSelectedIndex;
    using RKboxgroup::getSelectedParamRowCount; using RKboxgroup::getTransitionDuration;
    using RKboxgroup::getTransitionFboSize; using RKboxgroup::getTransitionProgress;
    using RKboxgroup::getTransitionType; using RKboxgroup::getViewActiveIndex;
    using RKboxgroup::getViewActiveIndexRef; using RKboxgroup::getViewRootIndex; using RKboxgroup::goToGroupLevel;
    using RKboxgroup::graphMouseScrolled; using RKboxgroup::graphToScreen; using RKboxgroup::groupSelectedBoxes;
    using RKboxgroup::handleOscCommand; using RKboxgroup::hasBoxNamed; using RKboxgroup::hasBoxUid;
    using RKboxgroup::historyActiveIndexSlot; using RKboxgroup::historyBoxList; using RKboxgroup::hitBreadcrumb;
    using RKboxgroup::initGraphHistories; using RKboxgroup::inputSourceUid; using RKboxgroup::inputsPanelPressed;
    using RKboxgroup::inspectorLockPressed; using RKboxgroup::inspectorParamIndex;
    using RKboxgroup::inspectorRangePressed; using RKboxgroup::inspectorSliderPressed;
    using RKboxgroup::isAdvancedMappingBox; using RKboxgroup::isCueActive; using RKboxgroup::isCueDraftMode;
    using RKboxgroup::isEditingPaintBox; using RKboxgroup::isInputExposed; using RKboxgroup::isMappingEditorOpen;
    using RKboxgroup::isMultiSelected; using RKboxgroup::isOverCueApplyButton; using RKboxgroup::isOverInspector;
    using RKboxgroup::isOverMappingCloseButton; using RKboxgroup::isOverMappingPanel;
    using RKboxgroup::isOverMappingResizeCorner; using RKboxgroup::isOverMappingTitleBar;
    using RKboxgroup::isPaintBox; using RKboxgroup::isPaintEditorOpen; using RKboxgroup::isPaintTextEntryActive;
    using RKboxgroup::isPointerOverPanel; using RKboxgroup::isViewingCuedList; using RKboxgroup::layerForTimelineRow;
    using RKboxgroup::layoutInputsPanel; using RKboxgroup::layoutInspectorButtons;
    using RKboxgroup::layoutMediaTransport; using RKboxgroup::loadComposition; using RKboxgroup::loadPaintPalette;
    using RKboxgroup::makeCueDraft; using RKboxgroup::makeNameFromDirectory; using RKboxgroup::mappingMouseDragged;
    using RKboxgroup::mappingMousePressed; using RKboxgroup::mappingMouseReleased;
    using RKboxgroup::mappingPanelMouseDragged; using RKboxgroup::mappingPanelMousePressed;
    using RKboxgroup::mappingPanelMouseReleased; using RKboxgroup::markCueChange;
    using RKboxgroup::markCueGraphChanged; using RKboxgroup::markSelectedParamsChanged;
    using RKboxgroup::matchDraftPresetChildren; using RKboxgroup::mediaFieldKeyPressed;
    using RKboxgroup::mediaTransportPressed; using RKboxgroup::navigateToGroupPath; using RKboxgroup::nextGroupName;
    using RKboxgroup::nudgeSelection; using RKboxgroup::paintAddLayerRect; using RKboxgroup::paintBrushPropertyRect;
    using RKboxgroup::paintBrushSliderRect; using RKboxgroup::paintCanvasAreaRect; using RKboxgroup::paintCanvasView;
    using RKboxgroup::paintCelAt; using RKboxgroup::paintCelRect; using RKboxgroup::paintClipboardCommand;
    using RKboxgroup::paintColourPopupRect; using RKboxgroup::paintColourSwatchRect;
    using RKboxgroup::paintEditorBounds; using RKboxgroup::paintEditorChanged; using RKboxgroup::paintEditorEscape;
    using RKboxgroup::paintEditorKeyPressed; using RKboxgroup::paintEditorMouseDragged;
    using RKboxgroup::paintEditorMousePressed; using RKboxgroup::paintEditorMouseReleased;
    using RKboxgroup::paintEditorMouseScrolled; using RKboxgroup::paintExportPopupClicked;
    using RKboxgroup::paintExportPopupRect; using RKboxgroup::paintFrameColumnAt;
    using RKboxgroup::paintFrameStripRect; using RKboxgroup::paintFramesAreaRect;
    using RKboxgroup::paintHelpCloseRect; using RKboxgroup::paintHelpRect; using RKboxgroup::paintHexFieldRect;
    using RKboxgroup::paintHistoryButtonRect; using RKboxgroup::paintLayerBackgroundRect;
    using RKboxgroup::paintLayerBlendRect; using RKboxgroup::paintLayerColumnRect;
    using RKboxgroup::paintLayerCommand; using RKboxgroup::paintLayerDeleteRect;
    using RKboxgroup::paintLayerLabelRect; using RKboxgroup::paintLayerLockRect; using RKboxgroup::paintLayerNameRect;
    using RKboxgroup::paintLayerOpacityRect; using RKboxgroup::paintLayerRowRect;
    using RKboxgroup::paintPaletteClicked; using RKboxgroup::paintPaletteSwatchRect;
    using RKboxgroup::paintPropertyPopupRect; using RKboxgroup::paintPropertyRowRect;
    using RKboxgroup::paintPropertyRowSliderRect; using RKboxgroup::paintResizeGripHovered;
    using RKboxgroup::paintTextEntryKey; using RKboxgroup::paintTimelineRect;
    using RKboxgroup::paintTransportButtonRect; using RKboxgroup::paintUndoRedo; using RKboxgroup::pasteBoxes;
    using RKboxgroup::pasteCelRange; using RKboxgroup::pickPaletteColour; using RKboxgroup::pushGraphEntry;
    using RKboxgroup::rebuildCueAfterGraphChange; using RKboxgroup::recordBoxStateChange;
    using RKboxgroup::recordInputLinkChange; using RKboxgroup::recordInputSwap; using RKboxgroup::recordParamChange;
    using RKboxgroup::redoGraphEntry; using RKboxgroup::refreshPresetDraftOutputs; using RKboxgroup::regroupSnapshot;
    using RKboxgroup::regroupSnapshots; using RKboxgroup::reinsertRemovedBox; using RKboxgroup::reloadSelectedBox;
    using RKboxgroup::removePaletteColor; using RKboxgroup::resizeGraph; using RKboxgroup::resolveHistoryBox;
    using RKboxgroup::restoreExposedInputSnapshots; using RKboxgroup::restoreNestedActiveIndices;
    using RKboxgroup::restoreNestedLinkSnapshots; using RKboxgroup::revertCueBox; using RKboxgroup::rotateSelection;
    using RKboxgroup::saveComposition; using RKboxgroup::savePaintPalette; using RKboxgroup::scaleSelection;
    using RKboxgroup::screenDeltaToGraph; using RKboxgroup::screenToGraph; using RKboxgroup::selectAllPaintStrokes;
    using RKboxgroup::selectBoxByIndex; using RKboxgroup::selectBoxByName; using RKboxgroup::selectBoxInView;
    using RKboxgroup::selectHistoryBox; using RKboxgroup::setActiveRender; using RKboxgroup::setActiveRenderRecorded;
    using RKboxgroup::setBypassByName; using RKboxgroup::setControllers; using RKboxgroup::setCornerFromPanel;
    using RKboxgroup::setCueActiveIndex; using RKboxgroup::setCueByIndex; using RKboxgroup::setCuePanelRect;
    using RKboxgroup::setGalleryDurationMs; using RKboxgroup::setInspectorScroll;
    using RKboxgroup::setLanguageCallback; using RKboxgroup::setLastBoxOnoff; using RKboxgroup::setMappingPanelRect;
    using RKboxgroup::setOnoffByName; using RKboxgroup::setOverlayHitCallback; using RKboxgroup::setParamByBoxName;
    using RKboxgroup::setPenPoint; using RKboxgroup::setPenPressure; using RKboxgroup::setPresetActiveChild;
    using RKboxgroup::setRootActiveRender; using RKboxgroup::setRootCueByIndex; using RKboxgroup::setSelectedParam;
    using RKboxgroup::setTextFocusCallback; using RKboxgroup::setTransitionDuration;
    using RKboxgroup::setTransitionType; using RKboxgroup::setup; using RKboxgroup::setupGalleryDurationSlider;
    using RKboxgroup::stepBoxTransition; using RKboxgroup::stepGraphHistory; using RKboxgroup::stepMappingHistory;
    using RKboxgroup::swapInputWithPrevious; using RKboxgroup::switchRootRender; using RKboxgroup::syncCueDraftLinks;
    using RKboxgroup::syncCueDrafts; using RKboxgroup::syncPickerFromBrush; using RKboxgroup::timelineRowAt;
    using RKboxgroup::toggleBypassByName; using RKboxgroup::toggleCueBoxByIndex; using RKboxgroup::toggleCueByIndex;
    using RKboxgroup::toggleInputExposure; using RKboxgroup::toggleMappingBorders;
    using RKboxgroup::toggleMappingEditor; using RKboxgroup::toggleMappingGrid;
    using RKboxgroup::toggleMultiSelection; using RKboxgroup::toggleNameOverlay; using RKboxgroup::toggleOnOffByName;
    using RKboxgroup::toggleOutputMappingBorders; using RKboxgroup::togglePaintEditor;
    using RKboxgroup::toggleTextureGroupAt; using RKboxgroup::truncateRedo; using RKboxgroup::tryBeginCue;
    using RKboxgroup::undoGraphEntry; using RKboxgroup::ungroupSelectedBox; using RKboxgroup::ungroupSnapshot;
    using RKboxgroup::ungroupSnapshots; using RKboxgroup::uniqueBoxName; using RKboxgroup::unlinkInput;
    using RKboxgroup::update; using RKboxgroup::updateControllers; using RKboxgroup::updateMarqueeSelection;
    using RKboxgroup::visibleSavedSwatchCount; using RKboxgroup::zoomMappingView;
};

// The same check for the application class, kept as a separate struct because a using-declaration
// for a member must name a base of the class it stands in. Names such as setup, update and draw
// appear in both lists without clashing, since each struct has its own scope. Lookup accepts
// inherited names too, so an entry proves that the name can be reached through ofApp, not that
// ofApp itself declares it. A deliberate rename or removal has to change the entry here in the
// same step, or this source no longer compiles.
struct AppNames : ofApp {
    using ofApp::addLiveOutput; using ofApp::applySpatialLayout; using ofApp::audioDeviceDropdownRect;
    using ofApp::buildDebugReport; using ofApp::buildImportRows; using ofApp::buildStatusRows;
    using ofApp::buildTabList; using ofApp::cancelSaveModal; using ofApp::clampImportScroll;
    using ofApp::clampSettingsScroll; using ofApp::closeEditor; using ofApp::closeOutputWindow;
    using ofApp::commitOutputField; using ofApp::commitSettingsFields; using ofApp::commitSplitField;
    using ofApp::confirmSaveModal; using ofApp::cycleOutputField; using ofApp::dragEvent; using ofApp::draw;
    using ofApp::drawAudioInSection; using ofApp::drawHelpScreen; using ofApp::drawLiveOutputsSection;
    using ofApp::drawOutputDetail; using ofApp::drawOutputTestPattern; using ofApp::drawOutputWindow;
    using ofApp::drawProfileLines; using ofApp::drawRoomView; using ofApp::drawSaveCompositionModal;
    using ofApp::drawSettingsScreen; using ofApp::drawSourcesMemoryPanel; using ofApp::drawTabBar; using ofApp::exit;
    using ofApp::findMonitorIndex; using ofApp::gotMessage; using ofApp::importLayout; using ofApp::isInputCaptured;
    using ofApp::isPointBlockedByOverlay; using ofApp::keyPressed; using ofApp::layoutHelpText;
    using ofApp::layoutLiveOutputsSection; using ofApp::layoutSettingsScreen; using ofApp::liveOutputsMousePressed;
    using ofApp::loadSelectedShader; using ofApp::loadSession; using ofApp::loadSettings;
    using ofApp::loadShaderPreview; using ofApp::mouseDragged; using ofApp::mouseMoved; using ofApp::mousePressed;
    using ofApp::mouseReleased; using ofApp::mouseScrolled; using ofApp::moveImportSelection;
    using ofApp::nextOutputId; using ofApp::onGlobalKey; using ofApp::openOutputWindow; using ofApp::openSaveModal;
    using ofApp::outputCropRect; using ofApp::outputDisplayName; using ofApp::outputSourceChoices;
    using ofApp::outputSourceLabel; using ofApp::outputSourceSize; using ofApp::outputWindowKeyPressed;
    using ofApp::outputWindowMoved; using ofApp::outputWindowResized; using ofApp::outputWindowSize;
    using ofApp::printGlInfo; using ofApp::processOscInput; using ofApp::refreshMonitors;
    using ofApp::refreshOutputFields; using ofApp::refreshSettingsFields; using ofApp::registerOverlayLayers;
    using ofApp::removeLiveOutput; using ofApp::renderImportPreview; using ofApp::requestOutputReopen;
    using ofApp::resetGlState; using ofApp::resolveOutputSourceBox; using ofApp::roomTileRect;
    using ofApp::saveCompositionAs; using ofApp::saveCompositionTo; using ofApp::saveSettings;
    using ofApp::scrollImportToSelection; using ofApp::selectLiveOutput; using ofApp::setTransitionDurationFromSlider;
    using ofApp::settingsAudioMousePressed; using ofApp::settingsContentHeight; using ofApp::settingsLabelColumnWidth;
    using ofApp::setup; using ofApp::shutdown; using ofApp::spatialBounds; using ofApp::syncOutputWindows;
    using ofApp::tapTempo; using ofApp::toggleShaderFavorite; using ofApp::touchDown; using ofApp::touchMoved;
    using ofApp::touchUp; using ofApp::update; using ofApp::visibleImportRows; using ofApp::wallMouseDragged;
    using ofApp::wallTileRect; using ofApp::windowResized;
};

// No canvas or application is constructed: sizeof is worked out at compile time and needs only
// complete types, so the test runs without a window, a display or any data folder. It is also the
// one place where the two structs are used. The sizes go into the success message and are compared
// with nothing, so adding data members to either class cannot make the test fail. A lost name
// appears as a compiler error at its using-declaration and stops the build of the test program, so
// it is never reported as a failed test at run time.
TEST(InterfaceNames, CanvasAndApplicationKeepTheirNamedMembers) {
    // Reaching this line means both lists compiled.
    SUCCEED() << sizeof(CanvasNames) << " " << sizeof(AppNames);
}

}  // namespace
