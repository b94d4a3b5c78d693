import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { Download } from "lucide-react";
import { useConfig } from "../../../data/services/context";
import { isShell } from "../../../host/hostKind";
import { openExternalLink } from "../../../host/links/openExternalLink";
import { toast } from "../../../design/toast/toast";
import { Button } from "../../../design/ui/Button";
import { SettingsCard } from "../SettingsCard";
import { accountKeys, allowedDownloadAddress, exportDownloadUrl, listExports, requestExport, type AccountExport } from "./api";
import { exportFailureText, exportStatus, failureText, inProgress } from "./texts";

export const exportPollMs = 4000;

/** Opens a download address: the system browser in the shell, this page in a browser. Never logged: it is a bearer link. */
export async function openDownload(url: string, apiBaseUrl: string): Promise<void> {
  const safe = allowedDownloadAddress(url, apiBaseUrl);
  if (safe === null) throw new Error("The download address is not one Pellory opens.");
  if (isShell()) await openExternalLink(safe);
  else window.location.assign(safe);
}

export function DataCard({ locale, timeZone }: { locale: string; timeZone: string }) {
  const config = useConfig();
  const queryClient = useQueryClient();
  const exportsQuery = useQuery({
    queryKey: accountKeys.exports,
    queryFn: () => listExports(config),
    refetchInterval: (q) => ((q.state.data ?? []).some((e) => inProgress(e)) ? exportPollMs : false),
  });
  const newest = exportsQuery.data?.[0];
  const refresh = () => queryClient.invalidateQueries({ queryKey: accountKeys.exports });
  const start = useMutation({
    mutationFn: () => requestExport(config),
    onSuccess: (created) => {
      queryClient.setQueryData<AccountExport[]>(accountKeys.exports, (list = []) => [created, ...list.filter((e) => e.id !== created.id)]);
      void refresh();
    },
    onError: (error) => toast({ title: "Couldn't start the export", description: exportFailureText(error), tone: "danger" }),
  });
  const download = useMutation({
    mutationFn: async (id: string) => openDownload(await exportDownloadUrl(config, id), config.apiBaseUrl),
    onError: (error) => {
      void refresh();
      toast({ title: "Couldn't download the export", description: failureText(error), tone: "danger" });
    },
  });
  const ready = newest?.state === "ready";
  return (
    <SettingsCard
      title="Your data"
      labelledBy="settings-data"
      description="Download a copy of everything Pellory keeps about you: your profile and settings, connected accounts (never their passwords or tokens), your calendars and the events cached from them as iCalendar and JSON files, the people you share with, proposals and your activity log."
    >
      {newest ? (
        <p role="status" className={newest.state === "failed" ? "mb-3 text-sm text-danger" : "mb-3 flex items-center gap-2 text-sm"}>
          {inProgress(newest) ? <span aria-hidden className="size-3.5 animate-spin rounded-full border-2 border-current border-t-transparent" /> : null}
          {exportStatus(newest, locale, timeZone)}
        </p>
      ) : null}
      <div className="flex flex-wrap gap-2">
        {ready ? (
          <Button variant="primary" icon={Download} isPending={download.isPending} onPress={() => download.mutate(newest.id)}>
            Download
          </Button>
        ) : null}
        <Button isPending={start.isPending} isDisabled={inProgress(newest)} onPress={() => start.mutate()}>
          {ready ? "Export again" : "Export my data"}
        </Button>
      </div>
    </SettingsCard>
  );
}
