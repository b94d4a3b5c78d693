export const quickAddInputId = "quick-add-input";
export const quickAddPreviewId = "quick-add-preview";

/** Moves the keyboard focus to the quick-add input, when the page shows one. */
export function focusQuickAdd(): void {
  const element = document.getElementById(quickAddInputId);
  if (element instanceof HTMLInputElement) element.focus();
}
