// The access choices offered to the owner: four presets, two of them also with approval, and Custom.
import { detectPreset, presetPolicy, type AccessPreset, type GrantMode, type GrantPolicy } from "@pellory/contract";

export type ChoiceId =
  | AccessPreset
  | "scheduler+propose"
  | "assistant+propose"
  | "custom";

export interface AccessChoice {
  id: ChoiceId;
  label: string;
  description: string;
}

const BASE: Readonly<Record<AccessPreset, { label: string; description: string }>> = {
  viewer: { label: "Viewer", description: "Sees your events; changes nothing" },
  scheduler: { label: "Scheduler", description: "Adds events and changes or deletes their own" },
  assistant: { label: "Assistant", description: "Edits every event and sends invitations; deletes only their own" },
  manager: { label: "Manager", description: "Full control, including deleting your events" },
};

function withApproval(preset: AccessPreset): AccessChoice {
  return {
    id: `${preset}+propose` as ChoiceId,
    label: `${BASE[preset].label}, with approval`,
    description: `${BASE[preset].description}; you approve each change`,
  };
}

export const accessChoices: readonly AccessChoice[] = Object.freeze([
  { id: "viewer", ...BASE.viewer },
  { id: "scheduler", ...BASE.scheduler },
  withApproval("scheduler"),
  { id: "assistant", ...BASE.assistant },
  withApproval("assistant"),
  { id: "manager", ...BASE.manager },
  { id: "custom", label: "Custom", description: "Set per calendar below" },
]);

export function choiceLabel(id: string): string {
  return accessChoices.find((c) => c.id === id)?.label ?? "Custom";
}

/** The preset and mode of a choice; null for Custom (and anything not offered). */
export function parseChoice(id: string): { preset: AccessPreset; mode: GrantMode } | null {
  const choice = accessChoices.find((c) => c.id === id);
  if (!choice || choice.id === "custom") return null;
  const [preset, suffix] = choice.id.split("+") as [AccessPreset, string | undefined];
  return { preset, mode: suffix === "propose" ? "propose" : "direct" };
}

export function choicePolicy(id: string): GrantPolicy {
  if (id === "custom") throw new RangeError("custom has no policy");
  const [preset, suffix] = id.split("+");
  return presetPolicy(preset as AccessPreset, suffix === "propose" ? "propose" : "direct");
}

export function choiceOf(policy: GrantPolicy): ChoiceId {
  const preset = detectPreset(policy);
  if (preset === "custom" || preset === "viewer") return preset;
  return policy.mode === "propose" ? (`${preset}+propose` as ChoiceId) : preset;
}

export function commonChoice(policies: readonly GrantPolicy[]): ChoiceId {
  const [first, ...rest] = policies;
  if (!first) return "custom";
  const choice = choiceOf(first);
  return rest.every((p) => choiceOf(p) === choice) ? choice : "custom";
}
