import type { NotificationPrefs } from "@pellory/contract";
import { errorMessage } from "../../../design/messages/messages";
import { Checkbox } from "../../../design/ui/Checkbox";
import { Select } from "../../../design/ui/Select";
import { Switch } from "../../../design/ui/Switch";
import { TimeField } from "../../../design/ui/fields/TimeField";
import { SettingsCard } from "../SettingsCard";
import { categories, channels, choiceOf, minuteToTime, quietDefault } from "./prefs";
import { useNotificationPrefs } from "./usePrefs";

const digests = [{ id: "off", label: "Off" }, { id: "daily", label: "Daily" }, { id: "weekly", label: "Weekly" }];

const minuteOf = (time: string) => {
  const m = /^(\d{2}):(\d{2})$/.exec(time);
  return m ? Number(m[1]) * 60 + Number(m[2]) : null;
};

export function PrefsCards() {
  const { prefs, save } = useNotificationPrefs();
  const data = prefs.data;
  const saveQuiet = (quiet: NotificationPrefs["quietHours"], end: "startMinute" | "endMinute", time: string) => {
    const minute = minuteOf(time);
    if (minute !== null && quiet) save({ quietHours: { ...quiet, [end]: minute } });
  };
  return (
    <>
      <SettingsCard title="What to tell you, and where" labelledBy="settings-categories">
        {!data ? (
          <p role="status" className="text-sm text-fg-muted">
            {prefs.isError ? errorMessage(prefs.error) : "Loading…"}
          </p>
        ) : (
          <CategoryTable prefs={data} onChange={(id, choice) => save({ categories: { [id]: choice } })} />
        )}
      </SettingsCard>
      {data ? (
        <SettingsCard title="E-mail and quiet hours" labelledBy="settings-quiet">
          <div className="flex flex-col gap-4">
            <Select
              label="E-mail digest"
              items={digests}
              selectedKey={data.emailDigest}
              onSelectionChange={(key) => (key === "off" || key === "daily" || key === "weekly") && save({ emailDigest: key })}
              className="max-w-[16rem]"
            />
            <Switch isSelected={data.quietHours !== null} onChange={(on) => save({ quietHours: on ? { ...quietDefault } : null })}>
              Quiet hours (no push notifications)
            </Switch>
            {data.quietHours ? (
              <div className="flex gap-4">
                <TimeField label="From" value={minuteToTime(data.quietHours.startMinute)} onChange={(t) => saveQuiet(data.quietHours, "startMinute", t)} />
                <TimeField label="Until" value={minuteToTime(data.quietHours.endMinute)} onChange={(t) => saveQuiet(data.quietHours, "endMinute", t)} />
              </div>
            ) : null}
          </div>
        </SettingsCard>
      ) : null}
    </>
  );
}

function CategoryTable({ prefs, onChange }: { prefs: NotificationPrefs; onChange: (id: (typeof categories)[number]["id"], choice: ReturnType<typeof choiceOf>) => void }) {
  return (
    <table className="w-full text-sm">
      <caption className="sr-only">Notification channels per category</caption>
      <thead>
        <tr className="text-left text-xs text-fg-muted">
          <th scope="col" className="pb-2 font-medium">
            Category
          </th>
          {channels.map((ch) => (
            <th key={ch.id} scope="col" className="w-20 pb-2 text-center font-medium">
              {ch.label}
            </th>
          ))}
        </tr>
      </thead>
      <tbody className="divide-y divide-border">
        {categories.map((cat) => {
          const choice = choiceOf(prefs, cat.id);
          return (
            <tr key={cat.id}>
              <th scope="row" className="py-2 text-left font-normal">
                <div className="font-medium">{cat.label}</div>
                <div className="text-xs text-fg-muted">{cat.hint}</div>
              </th>
              {channels.map((ch) => (
                <td key={ch.id} className="py-2 text-center">
                  <Checkbox
                    aria-label={`${cat.label}: ${ch.label}`}
                    isSelected={choice[ch.id]}
                    onChange={(on) => onChange(cat.id, { ...choice, [ch.id]: on })}
                  />
                </td>
              ))}
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
