export { EventForm, type EventFormMode, type EventFormProps, type EventFormResult } from "./EventForm";
export { NewEventPanel, type NewEventPanelProps } from "./NewEventPanel";
export { useEditingEvent } from "./editing";
export {
  draftFromForm,
  eventTimesFromForm,
  formFromDraft,
  formFromEvent,
  formTimes,
  patchFromForm,
  shiftStart,
  validateEventForm,
  type EventForm as EventFormData,
  type EventFormErrors,
  type EventFormField,
} from "./model";
export { endingText, parseRule, presetLabels, presetOfRule, presetRule, repeatPresets, ruleEnding, ruleText, weekdayCode, type RepeatPreset } from "./rules";
